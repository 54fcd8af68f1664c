#pragma once

// libcrypto keeps state for each thread that uses it (its error queue, made by the FTP library's
// set-up or a hash) and frees it as the thread's last act, after a wait for the thread may have
// returned. A thread that the program waits for at its end releases it itself, before it ends.

namespace CryptoThread {
// Frees what libcrypto holds for the calling thread; harmless where it holds nothing.
void release();
} // namespace CryptoThread
