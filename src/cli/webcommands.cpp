/*
 * Implements the firmware-list, firmware-download and check-update commands on the web component,
 * which CliWeb wraps for console use. Each run first resolves the server with server(), then
 * builds a CliWeb, lets the list or program page configure it and makes its blocking request. It
 * calls endIfSignalled before using any result, so a cancelled request ends the program by its
 * signal instead of being reported as a failure. targetOf decides where either kind of download is
 * saved, and CliQuestions answers the update check's questions from the options.
 */
#include "webcommands.h"

#include "console.h"
#include "exitcodes.h"
#include "settings/globalsettings.h"
#include "signalnotifier.h"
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
// download's progress on stderr, the time-outs of the settings. Ctrl+C (or SIGTERM, SIGHUP)
// cancels the request, so that a download leaves nothing behind, and the command then ends by
// that signal (endIfSignalled()).
class CliWeb
{
public:
    explicit CliWeb(const CliEnvironment &environment)
    {
        // A signal only records its number and cancels the request. The program ends only in
        // endIfSignalled, once the blocking call has returned.
        QObject::connect(&termination, &SignalNotifier::signalled, &web, [this](int number) {
            signal = number;
            web.cancel();
        });
        web.SilentMode = true;
        const GlobalSettings settings = GlobalSettings::read(*environment.settings);
        web.setTimeOuts(settings.pageTimeOutSeconds, settings.downloadStallTimeOutSeconds);
        QObject::connect(&web, &TtavWebFileInfo::waitStarted,
                         [](const QString &text) { Console::instance().status(text); });
        QObject::connect(&web, &TtavWebFileInfo::downloadStarted, [this](const QString &text) {
            Console::instance().status(text);
            // A bar is made only when the console is not quiet, and a new one for each download,
            // so its rate timer starts with that download.
            if (!Console::instance().quiet())
                progress = std::make_unique<TerminalProgress>();
        });
        QObject::connect(&web, &TtavWebFileInfo::downloadProgress, [this](qint64 r, qint64 t) {
            // Progress with an unknown total (zero or less) is not drawn.
            if (progress && t > 0)
                progress->transfer(r, t);
        });
        QObject::connect(&web, &TtavWebFileInfo::downloadFinished, [this] {
            if (progress)
                progress->finishLine();
            // Reset after each download, so the next download and endIfSignalled see no bar.
            progress.reset();
        });
    }

    // After a request: a signal that came meanwhile ends the program now, by that signal.
    void endIfSignalled()
    {
        if (signal == 0)
            return;
        // The bar line is closed before the program ends, so the signal's end does not leave
        // output on it.
        if (progress)
            progress->finishLine();
        SignalNotifier::endBy(signal);
    }

    TtavWebFileInfo web;
    // Declared after web, so it is destroyed first and its handlers are gone before the component
    // is.
    SignalNotifier termination;
    int signal = 0;
    std::unique_ptr<TerminalProgress> progress;
};

// Where a download goes: FILE as given (the user's word to replace it), or DIR/ (a path ending
// in "/" or naming a folder) with the server's bare name, which never replaces an existing
// entry, a symbolic link included, without --force.
struct Target
{
    QString file;
    QString problem; // why not, with the exit code
    int code = ExitCode::Done;
    bool replaceExisting = true; // false for the server's name without --force
};

Target targetOf(const QString &path, const QString &serverName, bool force)
{
    // A path counts as a file unless it ends in "/" or names an existing folder. For example,
    // "out/" and an existing "out" both save as out/ followed by the server's bare name. A plain
    // file path keeps replaceExisting true.
    if (!path.endsWith(u'/') && !QFileInfo(path).isDir())
        return {path, QString()};
    // Only the bare name of what the server proposes is used, and an empty one is a failure.
    const QString name = InfoPage::bareFileName(serverName);
    if (name.isEmpty())
        return {QString(),
                Texts::tr("the server names no file name to save under in %1")
                    .arg(QDir::toNativeSeparators(path)),
                ExitCode::Failed};
    const QString file = QDir(path).filePath(name);
    const QFileInfo entry(file);
    // A dangling symbolic link counts as existing too; exists() follows links, so it alone would
    // miss one.
    if (!force && (entry.exists() || entry.isSymLink()))
        return {file,
                Texts::tr("%1 already exists; name the file to replace it, or add --force")
                    .arg(QDir::toNativeSeparators(file)),
                ExitCode::Refused};
    // A file that comes to that name while the download runs is not replaced either.
    return {file, QString(), ExitCode::Done, force};
}

OptionSpec forceOption()
{
    // Shared by firmware-download and check-update, whose DIR/ targets both go through targetOf.
    return {QStringLiteral("--force"), QString(),
            Texts::tr("replace a file of the server's name in DIR/")};
}

// A field of a table line: no tab or line break of its own.
QString field(const QString &text)
{
    return Console::printable(text, u"");
}

} // namespace

std::optional<QUrl> WebCommand::server(const CliEnvironment &environment)
{
    // Without --server, the settings' web server is used as stored. A given address must parse in
    // strict mode, have the scheme http or https in any letter case, and name a host.
    if (environment.server.isEmpty())
        return GlobalSettings::read(*environment.settings).webServer;
    const QUrl url(environment.server, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        // The usage message is printed here, so callers only return the usage exit code.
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
    CliWeb cli(environment);
    FirmwareList::configure(cli.web);
    const FirmwareList::Result result =
        FirmwareList::load(cli.web, *base, [&cli](const QString &text) {
            cli.endIfSignalled();
            Console::instance().error(cli.web.HomeURL(), Texts::forDisplay(text).section(u'\n', 1),
                                      QString());
        });
    cli.endIfSignalled();
    const QList<FirmwareList::Row> shown = FirmwareList::byPrinterName(result.rows);
    if (arguments.has(QStringLiteral("--json"))) {
        QJsonArray rows;
        for (const FirmwareList::Row &row : shown) {
            // A null date and an empty date text are written as JSON null rather than as strings.
            rows.append(QJsonObject{
                {QStringLiteral("printer"), row.printer},
                {QStringLiteral("version"), row.version},
                {QStringLiteral("file"), row.file},
                {QStringLiteral("size"), row.size},
                {QStringLiteral("bytes"), row.bytes},
                {QStringLiteral("date"),
                 row.date.isNull() ? QJsonValue() : QJsonValue(row.date.toString(Qt::ISODate))},
                {QStringLiteral("dateText"),
                 row.dateText.isEmpty() ? QJsonValue() : QJsonValue(row.dateText)},
                {QStringLiteral("url"), row.url},
            });
        }
        // The whole array is printed at once, after the list has loaded.
        Console::instance().data(QString::fromUtf8(QJsonDocument(rows).toJson()));
    } else {
        QString table;
        for (const FirmwareList::Row &row : shown) {
            // One tab-separated line per row. field() removes tabs and line breaks from the texts,
            // so each row keeps five columns; a null date leaves the last one empty.
            table += QStringList{field(row.printer), field(row.version), field(row.file),
                                 field(row.size),
                                 row.date.isNull() ? QString() : row.date.toString(Qt::ISODate)}
                         .join(u'\t') +
                     u'\n';
        }
        Console::instance().data(table);
    }
    // The rows that loaded are still printed, but any failure makes the exit code Failed.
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
             Texts::tr("where the download goes"), QStringLiteral("-o")},
            forceOption()};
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
    CliWeb cli(environment);
    FirmwareList::configure(cli.web);
    const FirmwareList::Result result =
        FirmwareList::load(cli.web, *base, [&cli](const QString &text) {
            cli.endIfSignalled();
            Console::instance().error(cli.web.HomeURL(), Texts::forDisplay(text).section(u'\n', 1));
        });
    cli.endIfSignalled();
    const auto row =
        std::find_if(result.rows.begin(), result.rows.end(), [&](const FirmwareList::Row &r) {
            return r.printer.compare(printer, Qt::CaseInsensitive) == 0;
        });
    if (row == result.rows.end()) {
        Console::instance().error(printer, Texts::tr("the firmware list has no such printer"),
                                  QString(),
                                  Texts::tr("'quorvane-cli firmware-list' lists the printers"));
        // When the printer is missing, a list that loaded without failures gives Refused, and a
        // list with failures gives Failed.
        return result.failures.isEmpty() ? ExitCode::Refused : ExitCode::Failed;
    }
    // The archive of the firmware file, as the window saves it.
    const QString file =
        FirmwareList::isTarGz(row->file) ? row->file : FirmwareList::withZip(row->file);
    // The archive name, not the row's own file name, is what a DIR/ target saves under.
    const Target target = targetOf(arguments.value(QStringLiteral("--output")), file,
                                   arguments.has(QStringLiteral("--force")));
    if (!target.problem.isEmpty()) {
        Console::instance().error(QString(), target.problem);
        return target.code;
    }
    const FirmwareList::Download download =
        FirmwareList::download(cli.web, *row, target.file, target.replaceExisting);
    cli.endIfSignalled();
    if (!download.ok) {
        // A failure on an existing target is reported as a refusal, without the URL.
        if (cli.web.lastTargetExisted()) {
            Console::instance().error(QString(), download.error);
            return ExitCode::Refused;
        }
        Console::instance().error(row->url, Texts::forDisplay(download.error));
        return ExitCode::Failed;
    }
    // The status names the file as saved, with the system's separators.
    Console::instance().status(Texts::tr("Firmware download completed") + QLatin1String(": ") +
                               QDir::toNativeSeparators(target.file));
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
            forceOption(),
            {QStringLiteral("--json"), QString(), Texts::tr("one JSON value on stdout")}};
}

namespace {

// The update check's questions, answered from the options: a download only with --download,
// and nothing is ever started.
class CliQuestions : public TtavWebFileInfo::Questions
{
public:
    CliQuestions(const QString &download, bool force)
        : FDownload(download)
        , FForce(force)
    {}
    // A download is agreed to only when --download was given. Install and open are always declined
    // and quit does nothing.
    bool confirmDownload(const QString &) override { return !FDownload.isEmpty(); }
    std::optional<TtavWebFileInfo::SaveAs> chooseUpdateFile(const QString &proposed) override
    {
        // The target is kept so that run() can report why a declined save was not made.
        target = targetOf(FDownload, proposed, FForce);
        if (!target.problem.isEmpty())
            return std::nullopt;
        return TtavWebFileInfo::SaveAs{target.file, target.replaceExisting};
    }
    bool confirmInstall(const QString &) override { return false; }
    bool open(const QString &, const QString &) override { return false; }
    void quit() override {}

    Target target; // where the download went, or why it was not made

private:
    QString FDownload;
    bool FForce;
};

} // namespace

int CheckUpdateCommand::run(const CliEnvironment &environment, const Arguments &arguments)
{
    using Result = TtavWebFileInfo::UpdateCheck::Result;
    const std::optional<QUrl> base = server(environment);
    if (!base)
        return ExitCode::Usage;
    CliWeb cli(environment);
    TtavWebFileInfo &web = cli.web;
    ProgramPage::configure(web, *base);
    web.setOptions(TtavWebFileInfo::wfioDisplayUI); // never started from here

    const bool json = arguments.has(QStringLiteral("--json"));
    QJsonObject report{{QStringLiteral("current"), web.CurrentVersion},
                       {QStringLiteral("page"), web.HomeURL()}};
    // Adds the result and the exit code to the report and prints it only with --json. The code is
    // returned either way, so every path below goes through finish.
    const auto finish = [&](int code, const QString &result) {
        if (json) {
            report.insert(QStringLiteral("result"), result);
            report.insert(QStringLiteral("exitCode"), code);
            Console::instance().data(QString::fromUtf8(QJsonDocument(report).toJson()));
        }
        return code;
    };

    CliQuestions questions(arguments.value(QStringLiteral("--download")),
                           arguments.has(QStringLiteral("--force")));
    // The check blocks until it is done. endIfSignalled right after it ends a cancelled check by
    // its signal before the result is read.
    const TtavWebFileInfo::UpdateCheck check = web.CheckForUpdate(questions);
    cli.endIfSignalled();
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
        // The remaining results all share the lines below, which state the published version and
        // its address.
        break;
    }
    report.insert(QStringLiteral("published"), web.FileVersion());
    Console::instance().status(
        Texts::forDisplay(Texts::tr("Current version is %1.\r\nVersion %2 is available.")
                              .arg(web.CurrentVersion, web.FileVersion())));
    report.insert(QStringLiteral("url"), web.DownloadURL());
    // When nothing was saved (Newer) and the target held a problem, the problem is reported with
    // its own code: Refused as "refused", any other as "failed".
    if (check.result == Result::Newer && !questions.target.problem.isEmpty()) {
        Console::instance().error(QString(), questions.target.problem);
        report.insert(QStringLiteral("message"), questions.target.problem);
        return finish(questions.target.code, questions.target.code == ExitCode::Refused
                                                 ? QStringLiteral("refused")
                                                 : QStringLiteral("failed"));
    }
    // Otherwise Newer ends with NewerVersion and the result "newer".
    if (check.result == Result::Newer)
        return finish(NewerVersion, QStringLiteral("newer"));
    // A download that failed on an existing target is a refusal, not a failure.
    if (check.result == Result::DownloadFailed && web.lastTargetExisted()) {
        Console::instance().error(QString(), web.LastError());
        report.insert(QStringLiteral("message"), web.LastError());
        return finish(ExitCode::Refused, QStringLiteral("refused"));
    }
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
    // verified is true only when the checksum matched. Without a published checksum it is false,
    // and a notice is shown instead of a status.
    report.insert(QStringLiteral("verified"), check.checksum == InfoPage::Checksum::Verified);
    if (check.checksum == InfoPage::Checksum::Verified)
        Console::instance().status(Texts::tr("The update was saved as %1 and matches its "
                                             "published SHA-256 checksum.")
                                       .arg(saved));
    else
        Console::instance().notice(Texts::tr("The update was saved as %1; the information page "
                                             "publishes no SHA-256 checksum for it, so it is not "
                                             "verified.")
                                       .arg(saved));
    // A saved download also ends with NewerVersion, told apart from "newer" by its result and by
    // the file and sha256 fields.
    return finish(NewerVersion, QStringLiteral("downloaded"));
}
