#pragma once

// The transport of the ports that take a file in one piece (serial, parallel, USB spooler): the
// port is opened afresh for every request, the command is written, then the whole file in one
// write with one progress report ahead of it, and the port is finished at the end (a spooler job
// goes to the printer only then). A write is never interrupted: a cancel is dealt with once it
// is over (ESC t, then code 2); a cancelled or failed request drops what the port holds back.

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

private:
    bool WritePort(const QByteArray &bytes);
    void SendWholeFile(QFile &file, const SendProperties &request, TransferContext &context);
    void ClosePort(); // finishes the port: what it holds back goes on
    void DropPort();  // abandons it: what it holds back is dropped
    void cancelled(TransferContext &context);

    PortWriterFactory FOpenPort;
    std::unique_ptr<PortWriter> FPortWriter; // the open port, during a request only
    QString FOpenError;
};
