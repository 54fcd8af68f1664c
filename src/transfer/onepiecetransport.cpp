#include "onepiecetransport.h"

#include "sendfile.h"
#include "translation/tr.h"

namespace {

QString portHint()
{
    return Texts::tr("check the cable and that the printer is switched on, then try again");
}

} // namespace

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
            context.refused(*cause);
            return;
        }
    }
    FPortWriter.reset();
    FOpenError = PortOpenError();
    FAnyTaken = false;
    context.step(SendStep::Connecting);
    FPortWriter = FOpenPort(request, &FOpenError);
    if (FPortWriter && FPortWriter->isOpen())
        context.step(SendStep::Connected);
    if (!request.Command.isEmpty() && !context.cancelled() && FPortWriter &&
        FPortWriter->isOpen()) {
        if (!WritePort(request.Command)) {
            // The open port refused the command: the file must not go without it.
            failed(context, Texts::tr("The port %1 did not take the update-mode command.")
                                .arg(request.PortType));
            return;
        }
        context.reachedPrinter();
        context.step(SendStep::CommandSent);
    } // a port that did not open is tried once more for the file
    if (request.FileName.isEmpty()) {
        ClosePort();
        return;
    }
    if (!FPortWriter || !FPortWriter->isOpen()) {
        FPortWriter = FOpenPort(request, &FOpenError); // one more try
        if (!FPortWriter || !FPortWriter->isOpen()) {
            FPortWriter.reset();
            context.unreachable(
                FOpenError.cause.isEmpty()
                    ? Texts::tr("The port %1 cannot be opened.").arg(request.PortType)
                    : FOpenError.cause,
                FOpenError.hint.isEmpty() ? portHint() : FOpenError.hint);
            return;
        }
        context.step(SendStep::Connected);
    }
    SendWholeFile(file, request, context);
}

bool OnePieceTransport::WritePort(const QByteArray &bytes, const PortWriter::Taken &taken)
{
    if (!FPortWriter || !FPortWriter->isOpen())
        return false;
    bool tookAny = false;
    const bool ok = FPortWriter->write(bytes, [&](qint64 count) {
        tookAny = tookAny || count > 0;
        if (taken)
            taken(count);
    });
    FAnyTaken = FAnyTaken || tookAny || (ok && !bytes.isEmpty());
    return ok;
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

void OnePieceTransport::failed(TransferContext &context, const QString &fallback)
{
    // The printer's interpreter is reset, if the port is still open; then the port's last
    // words, which its abandon may add to (a spooler job left held).
    if (FAnyTaken)
        WritePort(EscT);
    if (FPortWriter)
        FPortWriter->abandon();
    QString cause = FPortWriter ? FPortWriter->errorString() : QString();
    QString hint = FPortWriter ? FPortWriter->errorHint() : QString();
    FPortWriter.reset();
    if (cause.isEmpty())
        cause = fallback;
    if (FAnyTaken) {
        context.reachedPrinter();
        context.result(SendResult::Failed, cause, hint);
    } else {
        context.unreachable(cause, hint.isEmpty() ? portHint() : hint);
    }
}

void OnePieceTransport::SendWholeFile(QFile &file, const SendProperties &request,
                                      TransferContext &context)
{
    if (context.cancelled())
        return cancelled(context);
    const qint64 size = file.size();
    // The file goes in pieces as it is read, so that memory stays the same whatever its size. A
    // cancel takes effect between pieces; a piece that is being written is finished first.
    qint64 sent = 0;
    QByteArray piece;
    while (sent < size) {
        const qint64 want = qMin(PieceSize, size - sent);
        piece.resize(want);
        const qint64 got = file.read(piece.data(), want);
        if (got != want) {
            const QString cause =
                got >= 0 && file.error() == QFile::NoError
                    ? SendFile::endedEarlyCause(request.FileName)
                    : SendFile::readErrorCause(request.FileName, file.errorString());
            if (FAnyTaken) {
                failed(context, cause);
            } else {
                DropPort();
                context.refused(cause);
            }
            return;
        }
        if (context.cancelled())
            return cancelled(context);
        if (sent == 0)
            context.step(SendStep::FileStarted);
        // Progress as the port takes the bytes; the whole file only once the port is finished.
        const bool written = WritePort(piece, [&](qint64 taken) {
            const qint64 now = sent + taken;
            context.delivered(now);
            if (taken > 0)
                context.reachedPrinter();
            if (now < size)
                context.progress(size, now);
        });
        if (!written) {
            failed(context, Texts::tr("The port %1 did not take the file.").arg(request.PortType));
            return;
        }
        sent += want;
    }
    if (size > 0) {
        context.reachedPrinter();
        context.delivered(size);
        context.step(SendStep::FileSent);
        // A cancel during the last piece is dealt with once it is written.
        if (context.cancelled())
            return cancelled(context);
    }
    // A port that holds the bytes back (a spooler job) must take them now.
    if (FPortWriter && !FPortWriter->finish()) {
        failed(context, Texts::tr("The port %1 did not take the file.").arg(request.PortType));
        return;
    }
    FPortWriter.reset();
    if (size > 0)
        context.progress(size, size);
    context.step(SendStep::Closed);
    context.result(SendResult::Done);
}
