#pragma once

// The web file information component: fetches an information page (InfoPage) from the maker's
// web server and offers its entries, and downloads files. Each request runs on the caller's
// thread in a local event loop; the window shows its wait and progress windows, the command line
// its own progress, through the signals below. Messages go through the message hook unless the
// component is silent. The update check (newer version, download, start) is the same component's.

#include "infopage.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QIODevice;

class TtavWebFileInfo : public QObject
{
    Q_OBJECT

public:
    enum Option
    {
        wfioDisplayUI = 0x1,
        wfioRunUpdate = 0x4,
        wfioExitDuringUpdate = 0x8,
    };

    enum class MessageKind
    {
        Error,
        Information
    };
    using MessageHook = std::function<void(MessageKind, const QString &)>;

    // Where a download goes, and whether it may replace what is there (the user named the file,
    // or said so).
    struct SaveAs
    {
        QString file;
        bool replaceExisting = true;
    };

    // What the update check asks and does outside the component: the window answers with its
    // boxes and dialogs, the command line from its options.
    class Questions
    {
    public:
        virtual ~Questions() = default;
        // "Current version is … Version … is available. Download the update?"
        virtual bool confirmDownload(const QString &text) = 0;
        // The file to save the update to, the page's file name proposed; nothing to stop.
        virtual std::optional<SaveAs> chooseUpdateFile(const QString &proposed) = 0;
        // "Do you want to install the update now?"
        virtual bool confirmInstall(const QString &text) = 0;
        // Hands the downloaded file to the system to be opened; false when that failed.
        virtual bool open(const QString &file, const QString &parameters) = 0;
        // Ends the program (the update installs itself).
        virtual void quit() = 0;
    };

    // What became of an update check.
    struct UpdateCheck
    {
        enum class Result
        {
            Failed,         // the page could not be read
            Current,        // no newer version is published
            Newer,          // a newer one is, and it was not downloaded
            DownloadFailed, // its download failed
            Saved,          // it was downloaded and saved, and not started
            Started,        // it was downloaded and handed to the system to start
        };
        Result result = Result::Failed;
        InfoPage::Checksum checksum = InfoPage::Checksum::NotVerified; // of the saved file
    };

    explicit TtavWebFileInfo(QObject *parent = nullptr);
    ~TtavWebFileInfo() override;

    // Properties
    bool Active() const { return FActive; }
    QString CurrentVersion;
    QString HomeURL() const { return FHomeURL; }
    // Taken only when it is an http:// or https:// address; taking it clears Active.
    void setHomeURL(const QString &url);
    InfoPage::Tags InfoTags;
    int Options() const { return FOptions; }
    void setOptions(int options) { FOptions = options | wfioDisplayUI; }
    QString ProxyHost; // empty: the system's proxy settings
    int ProxyPort = 80;
    // A page must have arrived whole within this time; a download fails when less than
    // MinProgress bytes come in this long.
    int PageTimeOutMs = 30000;
    int DownloadStallTimeOutMs = 60000;
    void setTimeOuts(int pageSeconds, int downloadStallSeconds)
    {
        PageTimeOutMs = pageSeconds * 1000;
        DownloadStallTimeOutMs = downloadStallSeconds * 1000;
    }
    bool SilentMode = false;
    InfoPage::VersionFormat VersionFormat = InfoPage::VersionFormat::BuildNumber;
    QString WaitString;
    // The most redirect entries followed one after the other.
    static constexpr int MaxRedirects = 5;
    // An information page is a few hundred bytes; anything longer than this is not one.
    static constexpr qint64 MaxPageSize = 64 * 1024;
    // A download must bring at least this much in every DownloadStallTimeOutMs.
    static constexpr qint64 MinProgress = 1024;
    // What a download's reply holds before the program takes it.
    static constexpr qint64 ReadBufferSize = 1024 * 1024;

    // What the last page said.
    const InfoPage::Values &values() const { return FValues; }
    QString FileName() const { return FValues.fileName; }
    QString FileSize() const { return FValues.fileSize; }
    QString FileVersion() const { return FValues.version; }
    QString FileDateStr() const { return FValues.dateText; }
    QString DownloadURL() const { return FValues.download; }
    QString RunParams() const { return FValues.runParams; }
    // Null when the page gave no date or one that cannot be read.
    QDateTime FileDate() const { return FFileDate; }
    QString LastError() const { return FLastError; }
    // The local file of the last update download; the SHA-256 (hex) of the last download and
    // what became of its check.
    QString destFile() const { return FDestFile; }
    QString lastDownloadSha256() const { return FLastSha256; }
    InfoPage::Checksum lastChecksum() const { return FLastChecksum; }
    // Whether the last download failed because a file came to a name it was not to replace.
    bool lastTargetExisted() const { return FLastTargetExisted; }

    void setMessageHook(MessageHook hook) { FMessageHook = std::move(hook); }

    bool GetFileInfo();

    // What the page said of a download: its size (of the file, or of what an archive holds;
    // -1 unknown) and its SHA-256 (empty: none published); and whether it may replace a file
    // that is at its name (false: lastTargetExisted() tells when one was).
    struct Expected
    {
        qint64 size = -1;
        QString sha256;
        bool replaceExisting = true;
    };
    // Downloads srcURL to destName. An existing file there is replaced only by a complete
    // download (status 2xx, no more bytes than announced, the published checksum matching), in
    // one step; whatever fails leaves it as it was and keeps nothing of the partial data.
    bool DoDownload(const QString &srcURL, const QString &destName, const QString &progressStr,
                    const Expected &expected);
    bool DoDownload(const QString &srcURL, const QString &destName, const QString &progressStr)
    {
        return DoDownload(srcURL, destName, progressStr, Expected());
    }
    // Ends the running request as the user's Cancel.
    void cancel();

    // The update check: a newer version is downloaded when the questions say so, and started
    // only when its checksum is the published one (and the options let it).
    UpdateCheck CheckForUpdate(Questions &questions);
    // Downloads the page's file, as DoDownload does.
    bool DownloadFile(const SaveAs &target);
    bool IsNewerVersion() const;

signals:
    void waitStarted(const QString &text);
    void waitFinished();
    void downloadStarted(const QString &caption);
    // received and total bytes; total -1 when the server announced no length
    void downloadProgress(qint64 received, qint64 total);
    void downloadFinished();

private:
    struct Outcome
    {
        bool ok = false;
        int status = 0;
        QString reason;
        QString networkError; // a request that got no HTTP answer at all
    };
    // A page (read whole within PageTimeOutMs, at most MaxPageSize) or a download (little more
    // than pageSize bytes when that is known, failing when it hardly moves).
    Outcome get(const QUrl &url, QIODevice *sink, bool download, qint64 pageSize);
    bool fetchPage(const QUrl &url);
    // A message unless silent; tell() says it in any case. While the wait window is up, both
    // hold it until the window has gone.
    void say(MessageKind kind, const QString &text);
    void tell(MessageKind kind, const QString &text);
    bool exception(const QString &message);

    QNetworkAccessManager *FManager = nullptr;
    QNetworkReply *FReply = nullptr;
    bool FUserCancel = false;
    bool FActive = false;
    QString FHomeURL;
    int FOptions = wfioDisplayUI | wfioRunUpdate | wfioExitDuringUpdate;
    InfoPage::Values FValues;
    QDateTime FFileDate;
    QString FLastError;
    QString FHostFileName;
    QString FDestFile;
    QString FLastSha256;
    InfoPage::Checksum FLastChecksum = InfoPage::Checksum::NotVerified;
    bool FLastTargetExisted = false;
    MessageHook FMessageHook;
    bool FWaiting = false;
    QList<QPair<MessageKind, QString>> FHeld;
};
