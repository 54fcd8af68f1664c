#!/usr/bin/env python3
# A raw TCP printer that takes everything: accepts on 127.0.0.1 and a free port, reads every
# connection to its end and throws the bytes away. Prints "port N" once it listens, and ends
# when its standard input closes.
import os
import socket
import sys
import threading


def drain(connection):
    with connection:
        while connection.recv(1 << 16):
            pass


def end_with_parent():
    sys.stdin.buffer.read()
    os._exit(0)


threading.Thread(target=end_with_parent, daemon=True).start()
server = socket.create_server(("127.0.0.1", 0))
print("port %d" % server.getsockname()[1], flush=True)
while True:
    connection, _ = server.accept()
    threading.Thread(target=drain, args=(connection,), daemon=True).start()
