#include "onepiecetransport.h"

#include "sendfile.h"
#include "translation/tr.h"

OnePieceTransport::OnePieceTransport(PortWriterFactory openPort)
    : FOpenPort(std::move(openPort))
{}

OnePieceTransport::~OnePieceTransport() = default;

void OnePieceTransport::run(const SendProperties &request, TransferContext &context)
{
    ClosePort();
    FOpenError.clear();
    FPortWriter = FOpenPort(request, &FOpenError);
    if (!request.Command.isEmpty() && !context.cancelled() && WritePort(request.Command))
        context.reachedPrinter(); // a failed command shows in the file phase
    if (request.FileName.isEmpty()) {
        ClosePort();
        return;
    }
    if (context.cancelled()) {
        // No byte of the file after a cancel: the printer's interpreter is reset, if the port
        // is open, and the cancel is reported.
        WritePort(EscT);
        ClosePort();
        context.result(SendResult::Cancelled);
        return;
    }
    if (!FPortWriter || !FPortWriter->isOpen())
        FPortWriter = FOpenPort(request, &FOpenError); // one more try
    SendWholeFile(request, context);
}

bool OnePieceTransport::WritePort(const QByteArray &bytes)
{
    return FPortWriter && FPortWriter->isOpen() && FPortWriter->write(bytes);
}

void OnePieceTransport::ClosePort()
{
    FPortWriter.reset();
}

void OnePieceTransport::SendWholeFile(const SendProperties &request, TransferContext &context)
{
    QFile file;
    if (const auto cause = SendFile::open(file, request.FileName)) {
        context.result(SendResult::Failed, *cause);
        ClosePort();
        return;
    }
    const qint64 size = file.size();
    if (size > 0) {
        const QByteArray buffer = file.read(size);
        if (buffer.size() != size) {
            ClosePort();
            context.result(SendResult::Failed,
                           buffer.size() < size && file.error() == QFile::NoError
                               ? SendFile::endedEarlyCause(request.FileName)
                               : file.errorString());
            return;
        }
        context.progress(size, size); // ahead of the write, which may take long
        if (!WritePort(buffer)) {
            QString cause = FPortWriter ? FPortWriter->errorString() : FOpenError;
            if (cause.isEmpty())
                cause = Texts::tr("The port %1 did not take the file.").arg(request.PortType);
            WritePort(EscT); // reaches the printer only if the port is still open
            ClosePort();
            context.result(SendResult::Failed, cause);
            return;
        }
        context.reachedPrinter();
        if (context.cancelled()) {
            // A cancel never interrupts the write; it is dealt with once the write is over.
            WritePort(EscT);
            ClosePort();
            context.result(SendResult::Cancelled);
            return;
        }
    }
    // An empty file: nothing to write, the transfer is complete as it stands.
    ClosePort();
    context.result(SendResult::Done);
}
