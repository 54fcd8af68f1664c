/*
 * Runs the web file information component. Every request goes through get, which streams a reply
 * into a device inside a local event loop, enforces size and time limits and hashes what it
 * writes. fetchPage parses a page into FValues, GetFileInfo follows redirect entries from the home
 * page and caches success in FActive, and DoDownload writes to a ReplacementFile committed only
 * after the status and checksum pass. CheckForUpdate chains these, asking the Questions object at
 * each step, and FLastError, FLastSha256 and FLastChecksum describe the last request afterwards.
 */
#include "webfileinfo.h"

#include "common/replacementfile.h"
#include "common/sha256.h"
#include "translation/tr.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <limits>

namespace {

// Only http or https with a host passes; setHomeURL and get refuse anything else.
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// first is translated here; the error follows on its own line, or "Unknown error." when none was
// recorded.
QString withError(const char *first, const QString &lastError)
{
    const QString head = Texts::tr(first);
    return lastError.isEmpty()
               ? head + QLatin1String("\r\n") + Texts::tr("Unknown error.")
               : head + QLatin1String("\r\n") + Texts::tr("Error: \"%1.\"").arg(lastError);
}

} // namespace

TtavWebFileInfo::TtavWebFileInfo(QObject *parent)
    : QObject(parent)
    , WaitString(Texts::tr("Checking for update..."))
{}

TtavWebFileInfo::~TtavWebFileInfo() = default;

void TtavWebFileInfo::setHomeURL(const QString &url)
{
    // Anything else is ignored without a message, and the previous address stays.
    if (!isWebAddress(QUrl(url)))
        return;
    FHomeURL = url;
    // The next GetFileInfo then fetches the new page instead of returning the cached result.
    FActive = false;
}

void TtavWebFileInfo::say(MessageKind kind, const QString &text)
{
    if (!SilentMode)
        tell(kind, text);
}

void TtavWebFileInfo::tell(MessageKind kind, const QString &text)
{
    // Without a hook, messages are dropped and nothing is held.
    if (!FMessageHook)
        return;
    if (FWaiting)
        FHeld << qMakePair(kind, text); // said once the wait window has gone
    else
        FMessageHook(kind, text);
}

bool TtavWebFileInfo::exception(const QString &message)
{
    // Returns false, so callers can end with return exception(...) and leave the message in
    // LastError.
    FLastError = message;
    say(MessageKind::Error,
        Texts::tr("Error retrieving update information.\r\nException: %1.").arg(message));
    return false;
}

void TtavWebFileInfo::cancel()
{
    // FReply is set only while get runs. The abort ends the reply, which quits get's loop, and get
    // reports it as status 404, "Connection aborted on request".
    if (FReply) {
        FUserCancel = true;
        FReply->abort();
    }
}

TtavWebFileInfo::Outcome TtavWebFileInfo::get(const QUrl &url, QIODevice *sink, bool download,
                                              qint64 pageSize)
{
    Outcome outcome;
    if (!isWebAddress(url)) {
        outcome.networkError = Texts::tr("%1 is not an http:// or https:// address")
                                   .arg(url.toString(QUrl::RemoveUserInfo));
        return outcome;
    }
    if (!FManager) {
        FManager = new QNetworkAccessManager(this);
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    }
    // Applied again on each request, so changes to ProxyHost or ProxyPort take effect; an empty
    // host keeps the default proxy.
    FManager->setProxy(ProxyHost.isEmpty() ? QNetworkProxy(QNetworkProxy::DefaultProxy)
                                           : QNetworkProxy(QNetworkProxy::HttpProxy, ProxyHost,
                                                           quint16(ProxyPort)));

    QNetworkRequest request(url);
    // Stored and counted byte for byte: never unpacked on the way (a .tar.gz stays one, and a
    // small compressed page cannot unpack into a large one).
    request.setRawHeader("Accept-Encoding", "identity");
    // The page's size is the file's, or that of what an archive holds: an archive may be a
    // little larger than its content.
    constexpr qint64 Margin = 64 * 1024;
    // Pages are capped at MaxPageSize, and a download of unknown size (-1) has no limit. Otherwise
    // the limit is the size plus 1% plus Margin: 1,000,000 gives 1,000,000 + 10,000 + 65,536 =
    // 1,075,536. Sizes whose sum could overflow get the largest qint64.
    const qint64 limit = !download      ? MaxPageSize
                         : pageSize < 0 ? -1
                         : pageSize > (std::numeric_limits<qint64>::max() - Margin) / 101 * 100
                             ? std::numeric_limits<qint64>::max()
                             : pageSize + pageSize / 100 + Margin;
    // Reset for each request, so an earlier cancel does not mark this one.
    FUserCancel = false;
    QNetworkReply *reply = FManager->get(request);
    FReply = reply;
    // What waits in the reply for the loop to take it stays small.
    reply->setReadBufferSize(download ? ReadBufferSize : MaxPageSize + 1);
    Sha256 hash; // as the data arrives
    qint64 received = 0;
    QString stopped; // why the program ended the request itself
    // Only the first reason is kept; take or the timer may call stop again before the loop ends.
    const auto stop = [&](const QString &why) {
        if (stopped.isEmpty())
            stopped = why;
        reply->abort();
    };
    const auto take = [&] {
        if (!reply->isOpen())
            return; // aborted
        const QByteArray data = reply->readAll();
        // Once stopped, data still arriving is read and dropped, so the sink gets nothing after
        // the reason is set.
        if (data.isEmpty() || !stopped.isEmpty())
            return;
        // Checked before writing, so the sink never holds more than limit bytes.
        if (limit >= 0 && received + data.size() > limit) {
            stop(download ? Texts::tr("the server sent more than the %1 bytes the page announced")
                                .arg(InfoPage::thousands(pageSize))
                          : Texts::tr("the page is longer than %1 bytes")
                                .arg(InfoPage::thousands(MaxPageSize)));
            return;
        }
        // A short write stops the request with the device's own error text.
        if (sink->write(data) != data.size()) {
            stop(sink->errorString());
            return;
        }
        // The hash covers exactly the bytes written, so it is the checksum of what the sink holds.
        hash.add(data);
        received += data.size();
        if (download) {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            emit downloadProgress(received, length.isValid() ? length.toLongLong() : -1);
        }
    };
    QEventLoop loop;
    // Each readyRead drains the reply; finished, after success, error or abort, ends the loop.
    connect(reply, &QNetworkReply::readyRead, &loop, take);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer watch;
    qint64 atLastLook = 0; // what had arrived at the watch's last look; lives as long as it
    if (download) {
        // A download that keeps coming but hardly moves (a byte now and then) is given up as
        // one that stopped: at least MinProgress bytes in every period.
        connect(&watch, &QTimer::timeout, &loop, [&] {
            // With 60 s and 1,024 bytes, 1,023 bytes or fewer in one period stop the download;
            // atLastLook moves on at each tick, so each period is judged alone.
            if (received - atLastLook < MinProgress)
                stop(Texts::tr("less than 1 KiB arrived in %1 s")
                         .arg(DownloadStallTimeOutMs / 1000.0));
            atLastLook = received;
        });
        watch.start(DownloadStallTimeOutMs);
    } else {
        // A page arrives whole in time or not at all.
        watch.setSingleShot(true);
        connect(&watch, &QTimer::timeout, &loop, [&] {
            stop(Texts::tr("the page did not arrive within %1 s").arg(PageTimeOutMs / 1000.0));
        });
        watch.start(PageTimeOutMs);
    }
    // The loop is skipped when the reply has already finished.
    if (!reply->isFinished())
        loop.exec();
    // Takes what the last readyRead left, so the sink and the hash are complete.
    take();
    watch.stop();
    FReply = nullptr;

    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // A user's cancel wins over the error its abort also causes, then the program's own stop, then
    // an interrupted loop, then a transport error.
    if (FUserCancel) {
        outcome.status = 404;
        outcome.reason = QStringLiteral("Connection aborted on request");
    } else if (!stopped.isEmpty()) {
        outcome.networkError = stopped;
    } else if (!reply->isFinished()) {
        // The loop ended before the request did (the program is ending).
        reply->abort();
        outcome.networkError = Texts::tr("the request was interrupted");
    } else if (reply->error() != QNetworkReply::NoError && outcome.status <= 200) {
        // No answer at all, or one cut off after its header: a failure either way.
        outcome.networkError = reply->errorString();
    }
    // ok needs a status from 1 to 200 and no network error; a 404 is not ok but leaves
    // networkError empty, so callers report status and reason.
    outcome.ok = outcome.networkError.isEmpty() && outcome.status > 0 && outcome.status <= 200;
    // Set on failure too: then it is the hash of the partial data.
    FLastSha256 = hash.hex();
    reply->deleteLater();
    return outcome;
}

bool TtavWebFileInfo::fetchPage(const QUrl &url)
{
    FLastError.clear();
    QByteArray body;
    QBuffer buffer(&body);
    // The page is gathered in memory; get has capped it at MaxPageSize.
    buffer.open(QIODevice::WriteOnly);
    const Outcome outcome = get(url, &buffer, false, -1);
    // A request with no HTTP answer is reported as an exception and leaves FValues as it was.
    if (!outcome.networkError.isEmpty())
        return exception(outcome.networkError);
    if (!outcome.ok) {
        FLastError = QStringLiteral("%1: %2").arg(outcome.status).arg(outcome.reason);
        // Only the status number is said; LastError holds status and reason, such as "404: Not
        // Found".
        say(MessageKind::Error, QString::number(outcome.status));
    }
    // Cleared even after a failed status, so no value of a previous page is left after an HTTP
    // error, except fileName and fileSize.
    FValues.clearForNextPage();
    FFileDate = QDateTime();
    if (!FLastError.isEmpty())
        return false;
    InfoPage::read(InfoPage::decode(body), InfoTags, FValues);
    // Follows the last page read, whose fileName may have been kept from an earlier page.
    FHostFileName = FValues.fileName;
    if (!FValues.dateText.isEmpty()) {
        if (const auto date = InfoPage::readDate(FValues.dateText)) {
            FFileDate = *date;
        } else {
            // Said, but the page counts as read.
            FLastError = Texts::tr("Error retrieving update information.\r\nException: %1.")
                             .arg(FValues.dateText);
            say(MessageKind::Error, FLastError);
        }
    }
    return true;
}

bool TtavWebFileInfo::GetFileInfo()
{
    // A successful read is cached until setHomeURL clears FActive.
    if (FActive)
        return true;
    if (FHomeURL.isEmpty()) {
        say(MessageKind::Error, Texts::tr("Can not retrieve version information\r\nbecause no "
                                          "home url was provided."));
        return false;
    }
    if (!InfoTags.any()) {
        say(MessageKind::Error, Texts::tr("Can not retrieve version information\r\nbecause no "
                                          "information tag was provided."));
        return false;
    }
    emit waitStarted(WaitString);
    FWaiting = true;
    QUrl url(FHomeURL);
    bool ok = false;
    // redirects counts the redirect entries followed: at most MaxRedirects + 1 pages are fetched,
    // six in all, and a redirect on the sixth is an error.
    for (int redirects = 0;; ++redirects) {
        ok = fetchPage(url);
        if (!ok || FValues.redirect.isEmpty())
            break;
        if (redirects == MaxRedirects) {
            // Two pages that name each other would be fetched for ever.
            ok = exception(Texts::tr("more than %1 redirections, the last to %2")
                               .arg(MaxRedirects)
                               .arg(FValues.redirect));
            break;
        }
        // The address is not checked here; get refuses one that is not http or https, and
        // fetchPage reports that as an exception.
        url = QUrl(FValues.redirect);
    }
    FWaiting = false;
    emit waitFinished();
    // std::exchange empties FHeld before replaying, so a message sent during the replay goes
    // straight to the hook.
    for (const auto &[kind, text] : std::exchange(FHeld, {}))
        FMessageHook(kind, text);
    // A failed read leaves FActive false, so the next call tries again.
    FActive = ok;
    return ok;
}

bool TtavWebFileInfo::DoDownload(const QString &srcURL, const QString &destName,
                                 const QString &progressStr, const Expected &expected)
{
    // Every result field is reset first, so none describes an earlier download after a failure.
    FLastError.clear();
    FLastSha256.clear();
    FLastChecksum = InfoPage::Checksum::NotVerified;
    FLastTargetExisted = false;
    ReplacementFile file(destName);
    const auto cannotWrite = [&](const QString &why) {
        FLastError =
            Texts::tr("%1 cannot be written: %2").arg(QDir::toNativeSeparators(destName), why);
        return false;
    };
    if (!file.open(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                   QFileDevice::ReadOther))
        return cannotWrite(file.errorString());
    emit downloadStarted(progressStr);
    // expected.size sets get's limit; -1 lets the download run without one.
    const Outcome outcome = get(QUrl(srcURL), &file.device(), true, expected.size);
    emit downloadFinished();
    // Until the commit below the file at destName is untouched; leaving here drops the
    // partial data.
    if (!outcome.networkError.isEmpty())
        return exception(outcome.networkError);
    if (!outcome.ok) {
        FLastError = QStringLiteral("%1: %2").arg(outcome.status).arg(outcome.reason);
        return false;
    }
    // An empty published checksum gives NotVerified and the file is still saved; only a mismatch
    // keeps it from being saved.
    FLastChecksum = InfoPage::checkSha256(expected.sha256, FLastSha256);
    if (FLastChecksum == InfoPage::Checksum::Mismatch) {
        FLastError = Texts::tr("its SHA-256 checksum %1 differs from the published one, %2, so "
                               "it was not saved")
                         .arg(FLastSha256, expected.sha256.trimmed());
        return false;
    }
    // Replace::Nothing refuses a target that exists when committing; targetExisted tells that case
    // apart from a write failure.
    if (!file.commit(expected.replaceExisting ? ReplacementFile::Replace::Existing
                                              : ReplacementFile::Replace::Nothing)) {
        if (!file.targetExisted())
            return cannotWrite(file.errorString());
        // Something came to that name while the download ran.
        FLastTargetExisted = true;
        FLastError = Texts::tr("%1 already exists; name the file to replace it, or add --force")
                         .arg(QDir::toNativeSeparators(destName));
        return false;
    }
    return true;
}

bool TtavWebFileInfo::IsNewerVersion() const
{
    return InfoPage::isNewerVersion(FValues.version, CurrentVersion, VersionFormat);
}

bool TtavWebFileInfo::DownloadFile(const SaveAs &target)
{
    // The page is read first when no result is cached.
    if (!FActive && !GetFileInfo())
        return false;
    // Recorded before the download, so destFile names the intended file even when the download
    // fails.
    FDestFile = target.file;
    bool sized = false;
    // A FileSize that is not a number, or is negative, gives -1: a download without a size limit.
    const qint64 size = FValues.fileSize.trimmed().toLongLong(&sized);
    return DoDownload(FValues.download, target.file, Texts::tr("Downloading update"),
                      {sized && size >= 0 ? size : -1, FValues.sha256, target.replaceExisting});
}

TtavWebFileInfo::UpdateCheck TtavWebFileInfo::CheckForUpdate(Questions &questions)
{
    using Result = UpdateCheck::Result;
    UpdateCheck check;
    // The result stays Failed on any return before the version is compared.
    if (!GetFileInfo()) {
        say(MessageKind::Error,
            withError("Could not retrieve version information from the Internet.", FLastError));
        return check;
    }
    if (FValues.version.trimmed().isEmpty()) {
        // An empty page, or another page altogether (a captive portal): nothing to compare.
        FLastError = Texts::tr("the page names no version");
        say(MessageKind::Error,
            withError("Could not retrieve version information from the Internet.", FLastError));
        return check;
    }
    check.result = Result::Current;
    if (!IsNewerVersion()) {
        say(MessageKind::Information, Texts::tr("There is no update available."));
        return check;
    }
    check.result = Result::Newer;
    // Declining leaves the result Newer.
    if (!questions.confirmDownload(Texts::tr("Current version is %1.\r\nVersion %2 is available.")
                                       .arg(CurrentVersion, FValues.version) +
                                   QLatin1String("\r\n") + Texts::tr("Download the update?")))
        return check;
    const std::optional<SaveAs> file =
        questions.chooseUpdateFile(InfoPage::bareFileName(FHostFileName));
    if (!file)
        return check;
    if (!DownloadFile(*file)) {
        // Said even when silent: the user asked for the download.
        tell(MessageKind::Error,
             withError("An error occurred while downloading the update.", FLastError));
        check.result = Result::DownloadFailed;
        // checksum reads Mismatch when that is why the download failed.
        check.checksum = FLastChecksum;
        return check;
    }
    check.result = Result::Saved;
    check.checksum = FLastChecksum;
    // Without wfioRunUpdate the check ends at Saved.
    if (!(FOptions & wfioRunUpdate))
        return check;
    // Downloaded code runs only when it is the file the maker published.
    if (check.checksum != InfoPage::Checksum::Verified) {
        tell(MessageKind::Error, Texts::tr("The update was saved as %1 but is not started: the "
                                           "information page publishes no SHA-256 checksum for it.")
                                     .arg(QDir::toNativeSeparators(FDestFile)));
        return check;
    }
    // With wfioExitDuringUpdate the question says the program will close, and quit follows a
    // successful start.
    const bool exitAfter = FOptions & wfioExitDuringUpdate;
    const QString question =
        exitAfter ? Texts::tr("Do you want to install the update now?\r\nThis will close %1.")
                        .arg(Texts::tr("Quorvane"))
                  : Texts::tr("Do you want to install the update now?");
    if (!questions.confirmInstall(question))
        return check;
    // Started only when open succeeds; a failure is said even when silent, and the result stays
    // Saved.
    if (questions.open(FDestFile, FValues.runParams)) {
        check.result = Result::Started;
        if (exitAfter)
            questions.quit();
    } else {
        tell(MessageKind::Error, Texts::tr("Can not start program."));
    }
    return check;
}
