#include "ftptransport.h"

#include "curllibrary.h"
#include "ftpcontrol.h"
#include "sendfile.h"
#include "translation/tr.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>

namespace {

// What the callbacks of one request share with it.
struct Upload
{
    QFile *file = nullptr;
    qint64 size = 0;
    qint64 read = 0;
    bool endedEarly = false;
    TransferContext *context = nullptr;
    const CurlLibrary *curl = nullptr;
    CURL *handle = nullptr;
    bool connected = false;
    qint64 reported = -1;
    qint64 stepMs = 15000;
    QElapsedTimer sinceProgress; // since the upload last moved on
    bool stalled = false;

    // The session as the server spoke it (from the client's account of it).
    qintptr control = -1;      // the control connection: the first socket the client opened
    QString lastReply;         // the server's last reply ("552 Storage refused.")
    bool loginRefused = false; // 530 to the login
    bool storSent = false;
    int storReply = 0; // the server's first reply to STOR; 0 before it
    QString storReplyText;
    bool quitSent = false;
};

// A reply line of the server as it may be shown: printable characters only, not too long.
QString shownReply(const QByteArray &line)
{
    QString text = QString::fromUtf8(line.left(200));
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text.trimmed();
}

// The client's account of the session: the commands it sends (a password is never kept) and the
// server's replies, of which the final line of each counts ("230 ok", not "230-welcome").
int watchSession(CURL *, curl_infotype type, char *data, size_t size, void *userData)
{
    auto *upload = static_cast<Upload *>(userData);
    if (type == CURLINFO_HEADER_OUT) {
        const QByteArray command(data, qsizetype(qMin<size_t>(size, 5)));
        if (command == "STOR ")
            upload->storSent = true;
        else if (command.startsWith("QUIT"))
            upload->quitSent = true;
    } else if (type == CURLINFO_HEADER_IN) {
        for (const QByteArray &line : QByteArray(data, qsizetype(size)).split('\n')) {
            const QByteArray reply = line.trimmed();
            const auto digit = [](char c) {
                return c >= '0' && c <= '9';
            };
            if (reply.size() < 3 || !std::all_of(reply.begin(), reply.begin() + 3, digit) ||
                (reply.size() > 3 && reply.at(3) != ' '))
                continue;
            const int code = reply.left(3).toInt();
            upload->lastReply = shownReply(reply);
            if (code == 530)
                upload->loginRefused = true;
            if (upload->storSent && upload->storReply == 0) {
                upload->storReply = code;
                upload->storReplyText = upload->lastReply;
            }
        }
    }
    return 0;
}

int noteSocket(void *data, curl_socket_t socket, curlsocktype purpose)
{
    auto *upload = static_cast<Upload *>(data);
    if (purpose == CURLSOCKTYPE_IPCXN && upload->control < 0)
        upload->control = qintptr(socket);
    return CURL_SOCKOPT_OK;
}

int closeSocket(void *data, curl_socket_t socket)
{
    auto *upload = static_cast<Upload *>(data);
    if (qintptr(socket) == upload->control) {
        // After a refused login the client drops the connection without a word.
        if (upload->loginRefused && !upload->quitSent) {
            upload->quitSent = true;
            FtpControl::quit(qintptr(socket), int(qMin<qint64>(upload->stepMs, 2000)));
        }
        upload->control = -1;
    }
    return FtpControl::close(qintptr(socket));
}

size_t readChunk(char *buffer, size_t size, size_t count, void *data)
{
    auto *upload = static_cast<Upload *>(data);
    if (upload->context->cancelled())
        return CURL_READFUNC_ABORT;
    const qint64 wanted = qMin<qint64>(qint64(size * count), upload->size - upload->read);
    if (wanted <= 0)
        return 0;
    const qint64 n = upload->file->read(buffer, wanted);
    if (n <= 0) {
        upload->endedEarly = true; // shorter than at its opening, or unreadable now
        return CURL_READFUNC_ABORT;
    }
    upload->read += n;
    return size_t(n);
}

int progress(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto *upload = static_cast<Upload *>(data);
    if (upload->context->cancelled())
        return 1; // the transfer ends as aborted
    if (!upload->connected) {
        curl_off_t connectTime = 0;
        upload->curl->easyGetinfo(upload->handle, CURLINFO_CONNECT_TIME_T, &connectTime);
        if (connectTime > 0) {
            upload->connected = true;
            upload->context->step(SendStep::Connected); // the login follows
        }
    }
    if (uploaded > 0 && uploaded != upload->reported) {
        if (upload->reported < 0)
            upload->context->step(SendStep::FileStarted);
        upload->reported = uploaded;
        upload->sinceProgress.start();
        upload->context->progress(upload->size, qint64(uploaded));
    } else if (uploaded > 0 && upload->sinceProgress.elapsed() >= upload->stepMs) {
        // The client's own speed check looks at an average over seconds: the step time is
        // counted here, from the last byte that went out.
        upload->stalled = true;
        return 1;
    }
    return 0;
}

// The errors that mean the printer could not be reached at all.
bool unreachableError(CURLcode code)
{
    return code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
           (code == CURLE_OPERATION_TIMEDOUT);
}

} // namespace

struct FtpTransport::Client
{
    const CurlLibrary *curl = nullptr;
    CURL *handle = nullptr;
};

FtpTransport::FtpTransport() = default;

FtpTransport::~FtpTransport()
{
    if (FClient && FClient->handle)
        FClient->curl->easyCleanup(FClient->handle);
}

void FtpTransport::run(const SendProperties &request, TransferContext &context)
{
    QFile file;
    if (const auto cause = SendFile::open(file, request.FileName)) {
        context.refused(*cause);
        return;
    }
    if (!FClient) {
        QString why;
        const CurlLibrary *library = SystemLibrary::get<CurlLibrary>(&why);
        if (!library) {
            // Nothing was sent, and trying again will not help until the library is there.
            context.refused(
                Texts::tr("the FTP client cannot be started (%1); it needs libcurl 7.85 or later")
                    .arg(why));
            return;
        }
        FClient = std::make_unique<Client>();
        FClient->curl = library;
        FClient->handle = library->easyInit();
    }
    const CurlLibrary &lib = *FClient->curl;
    CURL *curl = FClient->handle;
    if (!curl) {
        context.unreachable(Texts::tr("the FTP client cannot be started"));
        return;
    }
    // Every setting anew for every request; the handle (and nothing else) is kept.
    lib.easyReset(curl);

    // ftp://host:port/name: the bare name, into the directory the server gives after login.
    // Every character of the name but the unreserved ones is escaped, so that the client reads
    // none of it as its own (";type=a" would switch it to text mode under another name).
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(request.IPAddress);
    bool portOk = false;
    const int port = request.IPPort.toInt(&portOk);
    url.setPort(portOk && port > 0 ? port : 21);
    const QByteArray address =
        url.toEncoded() + '/' + QUrl::toPercentEncoding(QFileInfo(request.FileName).fileName());
    const QByteArray user = request.FtpUserName.toUtf8();
    const QByteArray password = request.FtpPassword.toUtf8();

    Upload upload;
    upload.file = &file;
    upload.size = file.size();
    upload.context = &context;
    upload.curl = &lib;
    upload.handle = curl;
    upload.stepMs = qMax(1000, request.FtpStepTimeOut);

    lib.easySetopt(curl, CURLOPT_URL, address.constData());
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    lib.easySetopt(curl, CURLOPT_USERNAME, user.constData());
    lib.easySetopt(curl, CURLOPT_PASSWORD, password.constData());
    lib.easySetopt(curl, CURLOPT_UPLOAD, 1L);
    lib.easySetopt(curl, CURLOPT_TRANSFERTEXT, 0L); // binary: TYPE I
    lib.easySetopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.size));
    // Large pieces: fewer calls and system calls for a file of many megabytes.
    lib.easySetopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 1024L * 1024L);
    lib.easySetopt(curl, CURLOPT_READFUNCTION, readChunk);
    lib.easySetopt(curl, CURLOPT_READDATA, &upload);
    lib.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    lib.easySetopt(curl, CURLOPT_XFERINFODATA, &upload);
    lib.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The session's replies, for the causes of failures and the QUIT after a refused login.
    lib.easySetopt(curl, CURLOPT_DEBUGFUNCTION, watchSession);
    lib.easySetopt(curl, CURLOPT_DEBUGDATA, &upload);
    lib.easySetopt(curl, CURLOPT_VERBOSE, 1L);
    if (FtpControl::available()) {
        lib.easySetopt(curl, CURLOPT_SOCKOPTFUNCTION, noteSocket);
        lib.easySetopt(curl, CURLOPT_SOCKOPTDATA, &upload);
        lib.easySetopt(curl, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
        lib.easySetopt(curl, CURLOPT_CLOSESOCKETDATA, &upload);
    }
    // Passive: EPSV, then PASV; active: EPRT/PORT on the address of the control connection.
    if (!request.FtpPassive)
        lib.easySetopt(curl, CURLOPT_FTPPORT, "-");
    // No step may go FtpStepTimeOut without progress.
    const long stepSeconds = qMax(1L, long(request.FtpStepTimeOut / 1000));
    lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT, stepSeconds);
    lib.easySetopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, stepSeconds);
    lib.easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib.easySetopt(curl, CURLOPT_LOW_SPEED_TIME, stepSeconds);
    lib.easySetopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, stepSeconds * 1000);
    // One session per request: the connection closes (QUIT) at its end.
    lib.easySetopt(curl, CURLOPT_FORBID_REUSE, 1L);
    // The printer is a numeric address, and every passive data connection has a port of its
    // own: cached "resolves" of each would pile up for a minute, on a thread that may send
    // thousands of files.
    lib.easySetopt(curl, CURLOPT_DNS_CACHE_TIMEOUT, 0L);

    context.step(SendStep::Connecting);
    const CURLcode code = lib.easyPerform(curl);
    long reply = 0;
    lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    curl_off_t uploaded = 0;
    lib.easyGetinfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    curl_off_t connectTime = 0;
    lib.easyGetinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    // A byte of the file went out only on the upload's data connection.
    if (uploaded > 0) {
        context.reachedPrinter();
        context.delivered(qint64(uploaded));
    }

    if (code == CURLE_OK) {
        // The server confirmed the whole file (226).
        if (upload.reported != upload.size)
            context.progress(upload.size, upload.size);
        context.step(SendStep::FileSent);
        context.result(SendResult::Done);
        context.step(SendStep::Closed);
        return;
    }
    if (context.cancelled())
        return; // reported as the request's cancel
    if (reply == 530 || upload.loginRefused) {
        context.result(SendResult::LoginRefused); // and nothing after it
        return;
    }
    if (upload.endedEarly) {
        const QString cause = SendFile::endedEarlyCause(request.FileName);
        if (uploaded > 0)
            context.result(SendResult::Failed, cause);
        else
            context.refused(cause);
    } else if (upload.stalled) {
        context.result(SendResult::Failed, stalledCause(upload.stepMs));
    } else if (uploaded == 0 && upload.storReply >= 400) {
        context.refused(Texts::tr("the printer refused the file: %1").arg(upload.storReplyText));
    } else {
        // The cause of the failure that ended the session, in the client's words and the
        // server's last reply; the client's own error text may belong to an earlier, harmless
        // step. It never carries the password.
        QString cause;
        if (connectTime == 0 && unreachableError(code))
            cause = code == CURLE_OPERATION_TIMEDOUT
                        ? Texts::tr("timed out after %1 s").arg(stepSeconds)
                    : code == CURLE_COULDNT_RESOLVE_HOST ? Texts::tr("host not found")
                                                         : Texts::tr("connection refused");
        else if (upload.lastReply.startsWith(QLatin1Char('4')) ||
                 upload.lastReply.startsWith(QLatin1Char('5')))
            cause = Texts::tr("the server answered %1").arg(upload.lastReply);
        else if (code == CURLE_OPERATION_TIMEDOUT)
            cause =
                Texts::tr("the printer's FTP server did not answer within %1 s").arg(stepSeconds);
        else
            cause = QString::fromUtf8(lib.easyStrerror(code));
        if (uploaded > 0)
            context.result(SendResult::Failed, cause);
        else
            context.unreachable(cause, networkUnreachableHint());
    }
}
