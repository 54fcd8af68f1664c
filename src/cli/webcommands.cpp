#include "webcommands.h"

#include "console.h"
#include "exitcodes.h"
#include "settings/globalsettings.h"
#include "terminalprogress.h"
#include "translation/tr.h"
#include "web/firmwarelist.h"
#include "web/infopage.h"
#include "web/programpage.h"
#include "web/webfileinfo.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

// The component as the command line uses it: no boxes (the command says what failed), the
// download's progress on stderr.
class CliWeb
{
public:
    CliWeb()
    {
        web.SilentMode = true;
        QObject::connect(&web, &TtavWebFileInfo::waitStarted,
                         [](const QString &text) { Console::instance().status(text); });
        QObject::connect(&web, &TtavWebFileInfo::downloadStarted, [this](const QString &text) {
            Console::instance().status(text);
            if (!Console::instance().quiet())
                progress = std::make_unique<TerminalProgress>();
        });
        QObject::connect(&web, &TtavWebFileInfo::downloadProgress, [this](qint64 r, qint64 t) {
            if (progress && t > 0)
                progress->transfer(r, t);
        });
        QObject::connect(&web, &TtavWebFileInfo::downloadFinished, [this] {
            if (progress)
                progress->finishLine();
            progress.reset();
        });
    }

    TtavWebFileInfo web;
    std::unique_ptr<TerminalProgress> progress;
};

// FILE, or DIR/ (a path ending in "/" or naming a folder) with the bare name from the server.
QString targetOf(const QString &path, const QString &serverName)
{
    if (path.endsWith(u'/') || QFileInfo(path).isDir())
        return QDir(path).filePath(InfoPage::bareFileName(serverName));
    return path;
}

} // namespace

std::optional<QUrl> WebCommand::server(const CliEnvironment &environment)
{
    if (environment.server.isEmpty())
        return GlobalSettings::read(*environment.settings).webServer;
    const QUrl url(environment.server, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        Console::instance().usage(
            Texts::tr("--server takes an http:// or https:// address, not '%1'")
                .arg(environment.server));
        return std::nullopt;
    }
    return url;
}

QString FirmwareListCommand::summary() const
{
    return Texts::tr("the last available firmware");
}

QList<OptionSpec> FirmwareListCommand::options() const
{
    return {{QStringLiteral("--json"), QString(), Texts::tr("one JSON array on stdout")}};
}

int FirmwareListCommand::run(const CliEnvironment &environment, const Arguments &arguments)
{
    const std::optional<QUrl> base = server(environment);
    if (!base)
        return ExitCode::Usage;
    CliWeb cli;
    FirmwareList::configure(cli.web);
    const FirmwareList::Result result =
        FirmwareList::load(cli.web, *base, [&cli](const QString &text) {
            Console::instance().error(cli.web.HomeURL(), Texts::forDisplay(text).section(u'\n', 1),
                                      QString());
        });
    if (arguments.has(QStringLiteral("--json"))) {
        QJsonArray rows;
        for (const FirmwareList::Row &row : result.rows) {
            rows.append(QJsonObject{
                {QStringLiteral("printer"), row.printer},
                {QStringLiteral("version"), row.version},
                {QStringLiteral("file"), row.file},
                {QStringLiteral("size"), row.size},
                {QStringLiteral("bytes"), row.bytes},
                {QStringLiteral("date"),
                 row.date.isNull() ? QJsonValue() : QJsonValue(row.date.toString(Qt::ISODate))},
                {QStringLiteral("url"), row.url},
            });
        }
        Console::instance().data(QString::fromUtf8(QJsonDocument(rows).toJson()));
    } else {
        QString table;
        for (const FirmwareList::Row &row : result.rows) {
            table += QStringList{row.printer, row.version, row.file, row.size,
                                 row.date.isNull() ? QString() : row.date.toString(Qt::ISODate)}
                         .join(u'\t') +
                     u'\n';
        }
        Console::instance().data(table);
    }
    return result.failures.isEmpty() ? ExitCode::Done : ExitCode::Failed;
}

QString FirmwareDownloadCommand::summary() const
{
    return Texts::tr("download a firmware of the list");
}

QList<OptionSpec> FirmwareDownloadCommand::options() const
{
    return {{QStringLiteral("--model"), QStringLiteral("CATALOGUE-NAME"),
             Texts::tr("the firmware's printer, as the list names it")},
            {QStringLiteral("--output"), QStringLiteral("FILE|DIR/"),
             Texts::tr("where the download goes"), QStringLiteral("-o")}};
}

int FirmwareDownloadCommand::run(const CliEnvironment &environment, const Arguments &arguments)
{
    if (!arguments.has(QStringLiteral("--model")) || !arguments.has(QStringLiteral("--output"))) {
        Console::instance().usage(Texts::tr("firmware-download needs --model and --output"),
                                  name());
        return ExitCode::Usage;
    }
    const std::optional<QUrl> base = server(environment);
    if (!base)
        return ExitCode::Usage;
    const QString printer = arguments.value(QStringLiteral("--model"));
    CliWeb cli;
    FirmwareList::configure(cli.web);
    const FirmwareList::Result result =
        FirmwareList::load(cli.web, *base, [&cli](const QString &text) {
            Console::instance().error(cli.web.HomeURL(), Texts::forDisplay(text).section(u'\n', 1));
        });
    const auto row =
        std::find_if(result.rows.begin(), result.rows.end(), [&](const FirmwareList::Row &r) {
            return r.printer.compare(printer, Qt::CaseInsensitive) == 0;
        });
    if (row == result.rows.end()) {
        Console::instance().error(printer, Texts::tr("the firmware list has no such printer"),
                                  QString(),
                                  Texts::tr("'quorvane-cli firmware-list' lists the printers"));
        return result.failures.isEmpty() ? ExitCode::Refused : ExitCode::Failed;
    }
    // The archive of the firmware file, as the window saves it.
    QString file = FirmwareList::isTarGz(row->file) ? row->file : FirmwareList::withZip(row->file);
    const QString target = targetOf(arguments.value(QStringLiteral("--output")), file);
    const FirmwareList::Download download = FirmwareList::download(cli.web, *row, target);
    if (!download.ok) {
        Console::instance().error(download.checksum == InfoPage::Checksum::Mismatch
                                      ? QDir::toNativeSeparators(target)
                                      : row->url,
                                  Texts::forDisplay(download.error));
        return ExitCode::Failed;
    }
    Console::instance().status(Texts::tr("Firmware download completed") + QLatin1String(": ") +
                               QDir::toNativeSeparators(target));
    if (!download.checksumText().isEmpty())
        Console::instance().notice(download.checksumText());
    return ExitCode::Done;
}

QString CheckUpdateCommand::summary() const
{
    return Texts::tr("look for a newer version of this program; never starts anything");
}

QList<OptionSpec> CheckUpdateCommand::options() const
{
    return {{QStringLiteral("--download"), QStringLiteral("FILE|DIR/"),
             Texts::tr("download the newer version there")},
            {QStringLiteral("--json"), QString(), Texts::tr("one JSON value on stdout")}};
}

namespace {

// The update check's questions, answered from the options: a download only with --download,
// and nothing is ever started.
class CliQuestions : public TtavWebFileInfo::Questions
{
public:
    explicit CliQuestions(const QString &download)
        : FDownload(download)
    {}
    bool confirmDownload(const QString &) override { return !FDownload.isEmpty(); }
    std::optional<QString> chooseUpdateFile(const QString &) override { return FDownload; }
    bool confirmInstall(const QString &) override { return false; }
    bool open(const QString &, const QString &) override { return false; }
    void quit() override {}

private:
    QString FDownload;
};

} // namespace

int CheckUpdateCommand::run(const CliEnvironment &environment, const Arguments &arguments)
{
    using Result = TtavWebFileInfo::UpdateCheck::Result;
    const std::optional<QUrl> base = server(environment);
    if (!base)
        return ExitCode::Usage;
    CliWeb cli;
    TtavWebFileInfo &web = cli.web;
    ProgramPage::configure(web, *base);
    web.setOptions(TtavWebFileInfo::wfioDisplayUI); // never started from here

    const bool json = arguments.has(QStringLiteral("--json"));
    QJsonObject report{{QStringLiteral("current"), web.CurrentVersion},
                       {QStringLiteral("page"), web.HomeURL()}};
    const auto finish = [&](int code, const QString &result) {
        if (json) {
            report.insert(QStringLiteral("result"), result);
            report.insert(QStringLiteral("exitCode"), code);
            Console::instance().data(QString::fromUtf8(QJsonDocument(report).toJson()));
        }
        return code;
    };

    CliQuestions questions(arguments.value(QStringLiteral("--download")));
    const TtavWebFileInfo::UpdateCheck check = web.CheckForUpdate(questions);
    switch (check.result) {
    case Result::Failed:
        Console::instance().error(web.HomeURL(),
                                  Texts::forDisplay(Texts::tr("Could not retrieve version "
                                                              "information from the Internet.")),
                                  web.LastError());
        report.insert(QStringLiteral("message"), web.LastError());
        return finish(ExitCode::Failed, QStringLiteral("failed"));
    case Result::Current:
        report.insert(QStringLiteral("published"), web.FileVersion());
        Console::instance().status(Texts::tr("There is no update available."));
        return finish(ExitCode::Done, QStringLiteral("current"));
    case Result::Newer:
    case Result::DownloadFailed:
    case Result::Saved:
    case Result::Started:
        break;
    }
    report.insert(QStringLiteral("published"), web.FileVersion());
    Console::instance().status(
        Texts::forDisplay(Texts::tr("Current version is %1.\r\nVersion %2 is available.")
                              .arg(web.CurrentVersion, web.FileVersion())));
    report.insert(QStringLiteral("url"), web.DownloadURL());
    if (check.result == Result::Newer)
        return finish(NewerVersion, QStringLiteral("newer"));
    if (check.result == Result::DownloadFailed) {
        Console::instance().error(web.DownloadURL(),
                                  Texts::forDisplay(Texts::tr("An error occurred while "
                                                              "downloading the update.")),
                                  web.LastError());
        return finish(ExitCode::Failed, QStringLiteral("failed"));
    }
    // Downloaded, checked, never started.
    const QString saved = QDir::toNativeSeparators(web.destFile());
    report.insert(QStringLiteral("file"), saved);
    report.insert(QStringLiteral("sha256"), web.lastDownloadSha256());
    report.insert(QStringLiteral("verified"), check.checksum == InfoPage::Checksum::Verified);
    switch (check.checksum) {
    case InfoPage::Checksum::Mismatch:
        Console::instance().error(saved, Texts::tr("the download does not match the published "
                                                   "SHA-256 checksum; do not use it"));
        return finish(ExitCode::Failed, QStringLiteral("failed"));
    case InfoPage::Checksum::NotVerified:
        Console::instance().notice(Texts::tr("The update was saved as %1; the information page "
                                             "publishes no SHA-256 checksum for it, so it is not "
                                             "verified.")
                                       .arg(saved));
        break;
    case InfoPage::Checksum::Verified:
        Console::instance().status(Texts::tr("The update was saved as %1 and matches its "
                                             "published SHA-256 checksum.")
                                       .arg(saved));
        break;
    }
    return finish(NewerVersion, QStringLiteral("downloaded"));
}
