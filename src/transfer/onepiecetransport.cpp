#include "onepiecetransport.h"

#include "sendfile.h"
#include "translation/tr.h"

OnePieceTransport::OnePieceTransport(PortWriterFactory openPort)
    : FOpenPort(std::move(openPort))
{}

OnePieceTransport::~OnePieceTransport() = default;

void OnePieceTransport::run(const SendProperties &request, TransferContext &context)
{
    // The file is opened first: one that cannot be read is refused before the printer is put
    // into update mode.
    QFile file;
    if (!request.FileName.isEmpty()) {
        if (const auto cause = SendFile::open(file, request.FileName)) {
            context.result(SendResult::Failed, *cause);
            return;
        }
    }
    FPortWriter.reset();
    FOpenError.clear();
    context.step(SendStep::Connecting);
    FPortWriter = FOpenPort(request, &FOpenError);
    if (FPortWriter && FPortWriter->isOpen())
        context.step(SendStep::Connected);
    if (!request.Command.isEmpty() && !context.cancelled()) {
        const bool open = FPortWriter && FPortWriter->isOpen();
        if (WritePort(request.Command)) {
            context.reachedPrinter();
            context.step(SendStep::CommandSent);
        } else if (open) {
            // The open port refused the command: the file must not go without it.
            QString cause = FPortWriter->errorString();
            if (cause.isEmpty())
                cause = Texts::tr("The port %1 did not take the update-mode command.")
                            .arg(request.PortType);
            DropPort();
            context.result(SendResult::Failed, cause);
            return;
        } // a port that did not open is tried once more for the file
    }
    if (request.FileName.isEmpty()) {
        ClosePort();
        return;
    }
    if (!FPortWriter || !FPortWriter->isOpen())
        FPortWriter = FOpenPort(request, &FOpenError); // one more try
    SendWholeFile(file, request, context);
}

bool OnePieceTransport::WritePort(const QByteArray &bytes)
{
    return FPortWriter && FPortWriter->isOpen() && FPortWriter->write(bytes);
}

void OnePieceTransport::ClosePort()
{
    if (FPortWriter)
        FPortWriter->finish();
    FPortWriter.reset();
}

void OnePieceTransport::DropPort()
{
    if (FPortWriter)
        FPortWriter->abandon();
    FPortWriter.reset();
}

void OnePieceTransport::cancelled(TransferContext &context)
{
    // No byte of the file after a cancel: the printer's interpreter is reset, if the port is
    // open, and the cancel is reported.
    WritePort(EscT);
    DropPort();
    context.result(SendResult::Cancelled);
}

void OnePieceTransport::SendWholeFile(QFile &file, const SendProperties &request,
                                      TransferContext &context)
{
    if (context.cancelled())
        return cancelled(context);
    const qint64 size = file.size();
    if (size > 0) {
        const QByteArray buffer = file.read(size);
        if (buffer.size() != size) {
            DropPort();
            context.result(SendResult::Failed,
                           buffer.size() < size && file.error() == QFile::NoError
                               ? SendFile::endedEarlyCause(request.FileName)
                               : file.errorString());
            return;
        }
        context.progress(size, size); // ahead of the write, which may take long
        if (!FPortWriter || !FPortWriter->isOpen()) {
            DropPort();
            context.unreachable(
                FOpenError.isEmpty()
                    ? Texts::tr("The port %1 cannot be opened.").arg(request.PortType)
                    : FOpenError);
            return;
        }
        if (context.cancelled()) // while the file was read
            return cancelled(context);
        context.step(SendStep::FileStarted);
        if (!WritePort(buffer)) {
            QString cause = FPortWriter ? FPortWriter->errorString() : QString();
            if (cause.isEmpty())
                cause = Texts::tr("The port %1 did not take the file.").arg(request.PortType);
            WritePort(EscT); // reaches the printer only if the port is still open
            DropPort();
            context.result(SendResult::Failed, cause);
            return;
        }
        context.reachedPrinter();
        context.step(SendStep::FileSent);
        // A cancel never interrupts the write; it is dealt with once the write is over.
        if (context.cancelled())
            return cancelled(context);
    }
    // An empty file: nothing to write, the transfer is complete as it stands. A port that holds
    // the bytes back (a spooler job) must take them now.
    if (FPortWriter && !FPortWriter->finish()) {
        QString cause = FPortWriter->errorString();
        if (cause.isEmpty())
            cause = Texts::tr("The port %1 did not take the file.").arg(request.PortType);
        FPortWriter.reset();
        context.result(SendResult::Failed, cause);
        return;
    }
    FPortWriter.reset();
    context.step(SendStep::Closed);
    context.result(SendResult::Done);
}
