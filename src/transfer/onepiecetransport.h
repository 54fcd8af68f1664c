#pragma once

// The transport of the ports that take a file as one stream (serial, parallel, USB spooler): the
// port is opened afresh for every request, the command is written, then the file in pieces as
// it is read (memory stays the same whatever its size), and the port is finished at the end (a
// spooler job goes to the printer only then). Progress counts the bytes the port has taken; the
// whole file is reported only once the port is finished. A port that cannot be opened, or takes
// nothing, ends the request with nothing sent. A write is never interrupted: a cancel is dealt
// with between pieces (ESC t, then code 2); a cancelled or failed request drops what the port
// holds back.

#include "portwriter.h"
#include "transport.h"

#include <QFile>

#include <memory>

class OnePieceTransport : public Transport
{
public:
    explicit OnePieceTransport(PortWriterFactory openPort);
    ~OnePieceTransport() override;

    void run(const SendProperties &request, TransferContext &context) override;
    void abort() override {}

    // The file is read and written this much at a time.
    static constexpr qint64 PieceSize = 1024 * 1024;

private:
    bool WritePort(const QByteArray &bytes, const PortWriter::Taken &taken = {});
    void SendWholeFile(QFile &file, const SendProperties &request, TransferContext &context);
    void ClosePort(); // finishes the port: what it holds back goes on
    void DropPort();  // abandons it: what it holds back is dropped
    void cancelled(TransferContext &context);
    // A write that failed: the port is dropped and the failure reported, with nothing sent when
    // the printer had taken no byte of the request.
    void failed(TransferContext &context, const QString &fallback);

    PortWriterFactory FOpenPort;
    std::unique_ptr<PortWriter> FPortWriter; // the open port, during a request only
    PortOpenError FOpenError;
    bool FAnyTaken = false; // the port took bytes of this request
};
