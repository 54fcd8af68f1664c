// The web services: the information page reader, the version comparison, the firmware list's
// rows and sizes, and the web component against a local HTTP server (pages, statuses, redirect
// entries, downloads, Cancel, the update check up to starting the file).

#include "catalogue/catalogue.h"
#include "fixtures/httpserver.h"
#include "web/firmwarelist.h"
#include "web/infopage.h"
#include "web/webfileinfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using InfoPage::Tags;
using InfoPage::Values;

namespace {

// Builds one META line in the form the reader matches, with upper-case HTTP-EQUIV and CONTENT, and
// ends it with CRLF so that every entry sits on its own line; pageReader shows that the reader
// takes only the first META on a line.
QByteArray meta(const char *name, const QByteArray &value)
{
    return "<META HTTP-EQUIV=\"" + QByteArray(name) + "\" CONTENT=\"" + value + "\">\r\n";
}

// Builds a whole firmware list page with version, file name, size, a fixed date and a download
// URL. firmwareListRows expects the date to be read day first.
QByteArray listFile(const QByteArray &version, const QByteArray &file, const QByteArray &size,
                    const QByteArray &url = "http://127.0.0.1:1/x.zip")
{
    return "<HTML><HEAD>\r\n" + meta("FileVersion", version) + meta("FileName", file) +
           meta("FileSize", size) + meta("FileDate", "12/03/2024") + meta("DownloadURL", url) +
           "</HEAD></HTML>\r\n";
}

// Gives the HTTP-EQUIV name the reader looks for for each Values field. Names are compared with
// case, as the "name case counts" row shows, so the pages in these tests must spell them exactly
// like this.
Tags updateTags()
{
    Tags tags;
    tags.version = u"Version"_qs;
    tags.fileName = u"FileName"_qs;
    tags.fileSize = u"FileSize"_qs;
    tags.date = u"Date"_qs;
    tags.download = u"DownloadURL"_qs;
    tags.redirect = u"Redirect"_qs;
    tags.sha256 = u"SHA256"_qs;
    return tags;
}

// Answers of the update check, recorded.
struct Answers : TtavWebFileInfo::Questions
{
    // Every question is answered yes by default, so a test changes only the answer it wants
    // refused.
    bool download = true;
    // When this is left empty, chooseUpdateFile answers nullopt, as if no file were chosen.
    std::optional<QString> file;
    bool install = true;
    bool openWorks = true;
    QStringList opened;
    bool quitCalled = false;
    bool confirmDownload(const QString &) override { return download; }
    std::optional<TtavWebFileInfo::SaveAs> chooseUpdateFile(const QString &) override
    {
        if (!file)
            return std::nullopt;
        return TtavWebFileInfo::SaveAs{*file, true};
    }
    bool confirmInstall(const QString &) override { return install; }
    // Records each file it is asked to open, so updateCheck can check that exactly one start
    // happened and only for Result::Started. openWorks decides what the call reports.
    bool open(const QString &f, const QString &) override
    {
        opened << f;
        return openWorks;
    }
    // Only flags the call; updateCheck expects it to be set exactly when the result is Started.
    void quit() override { quitCalled = true; }
};

// Puts known content at the target, so a test can check that a failed or cancelled download left
// it as it was. A failing QVERIFY here returns only from this helper; the calling test goes on but
// is already marked as failed.
void writeOld(const QString &file)
{
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("the file before");
}

// Returns a marker text when the file cannot be opened, so a QCOMPARE can tell a missing file from
// an empty one; updateCheck relies on this to check that nothing was saved.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot be read)");
}

// The temporary files of downloads to target that are still there.
QStringList leftoversOf(const QString &target)
{
    // Matches the target's name followed by a dot and anything, hidden and system files included.
    // For keep.bin a name like keep.bin.x is listed, while keep.bin itself is not, because the
    // pattern needs the extra dot.
    const QFileInfo info(target);
    return info.absoluteDir().entryList({info.fileName() + u".*"_qs},
                                        QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// Each slot ending in _data supplies rows for the slot of the same name. One local server and one
// temporary folder serve every test for the whole run.
class TestWeb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageReader_data();
    void pageReader();
    void pageEncodings();
    void versionComparison_data();
    void versionComparison();
    void sizeTexts_data();
    void sizeTexts();
    void homeUrlRules();
    void statusesAreFailures_data();
    void statusesAreFailures();
    void unreachableHost();
    void redirectEntries();
    void download_data();
    void download();
    void cancelLeavesTheOldFile();
    void hostileDownloads_data();
    void hostileDownloads();
    void newFileFollowsTheUmask();
    void hostilePages_data();
    void hostilePages();
    void cutOffTransfersFail();
    void firmwareListRows();
    void kxVersionDecidesTheRows_data();
    void kxVersionDecidesTheRows();
    void updateCheck_data();
    void updateCheck();
    void serverFileNames_data();
    void serverFileNames();

private:
    TtavWebFileInfo *newWeb(const QString &path, const Tags &tags = updateTags());
    // The paths the tests request carry prefixes such as /slow, /short, /nolength, /endless,
    // /drip/100, /status/N and /redirect/ in front of the stored file. The row names say how each
    // one shapes the answer.
    std::unique_ptr<HttpServer> FServer;
    // Holds the kind and text of each message a component from newWeb shows. It is cleared on
    // every newWeb call, so counts refer only to the latest component.
    QList<QPair<TtavWebFileInfo::MessageKind, QString>> FMessages;
    // All download targets go here. The same name can be used again, because writeOld truncates
    // the file first.
    QTemporaryDir FDir;
};

void TestWeb::initTestCase()
{
    // Starts the server once, before any test, so the files each test puts stay in place for later
    // tests as well.
    FServer = std::make_unique<HttpServer>();
}

// Each call makes a new component parented to the test object, so it lives until the test object
// goes. An empty path leaves the home URL at the server base; download tests pass full URLs to
// DoDownload.
TtavWebFileInfo *TestWeb::newWeb(const QString &path, const Tags &tags)
{
    auto *web = new TtavWebFileInfo(this);
    web->InfoTags = tags;
    web->setHomeURL(FServer->base() + path);
    FMessages.clear();
    // The hook records messages instead of showing them, which is what lets tests count and read
    // them.
    web->setMessageHook([this](TtavWebFileInfo::MessageKind kind, const QString &text) {
        FMessages << qMakePair(kind, text);
    });
    return web;
}

void TestWeb::pageReader_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("fileName");
    const QString previous = u"previous.exe"_qs;
    // Each row gives a page and the version and file name it should yield; previous.exe means the
    // page has no usable FileName entry.
    QTest::newRow("plain") << "<META HTTP-EQUIV=\"Version\" CONTENT=\"3.9.1.0\">\n"
                              "<META HTTP-EQUIV=\"FileName\" CONTENT=\"q.exe\">"
                           << "3.9.1.0"
                           << "q.exe";
    // HTTP-EQUIV is matched whatever its case, unlike CONTENT in the next row.
    QTest::newRow("lower-case http-equiv read") << "<meta http-equiv=\"Version\" CONTENT=\"3.9\">"
                                                << "3.9" << previous;
    QTest::newRow("lower-case content reads wrong")
        << "<META HTTP-EQUIV=\"Version\" content=\"3.9\">"
        << "TP-EQUIV=" << previous;
    // Only the first META on a line is read, so the FileName on the same line is missed.
    QTest::newRow("two metas on a line: the first")
        << "<META HTTP-EQUIV=\"Version\" CONTENT=\"1\"><META HTTP-EQUIV=\"FileName\" "
           "CONTENT=\"two.exe\">"
        << "1" << previous;
    // A lone \r also ends a line, and a later entry with the same name replaces the earlier value.
    QTest::newRow("later line wins") << "<META HTTP-EQUIV=\"Version\" CONTENT=\"1\">\r"
                                        "<META HTTP-EQUIV=\"Version\" CONTENT=\"2\">"
                                     << "2" << previous;
    // "version" does not match the tag "Version", so the value stays empty.
    QTest::newRow("name case counts") << "<META HTTP-EQUIV=\"version\" CONTENT=\"1\">"
                                      << "" << previous;
    // A CONTENT value whose closing quote does not come within 1000 characters is dropped; here
    // 1200 x's follow with no quote at all.
    QTest::newRow("no closing quote within 1000")
        << "<META HTTP-EQUIV=\"Version\" CONTENT=\"" + QString(1200, u'x') << "" << previous;
}

void TestWeb::pageReader()
{
    QFETCH(QString, page);
    QFETCH(QString, version);
    QFETCH(QString, fileName);
    Values values;
    values.fileName = u"previous.exe"_qs; // a page without the entry keeps it
    // Called after the name is set; the rows that expect previous.exe show that it leaves the file
    // name in place.
    values.clearForNextPage();
    InfoPage::read(page, updateTags(), values);
    QCOMPARE(values.version, version);
    QCOMPARE(values.fileName, fileName);
}

void TestWeb::pageEncodings()
{
    // The same page in three encodings, each with its byte order mark; decode must pick the
    // encoding from those leading bytes.
    const QString page = u"<META HTTP-EQUIV=\"FileName\" CONTENT=\"Größe.exe\">"_qs;
    // UTF-16LE by hand: the low byte, then the high byte, of each code unit, so 'ö' (U+00F6)
    // becomes F6 00.
    QByteArray utf16le("\xFF\xFE");
    for (const QChar c : page)
        utf16le += char(c.unicode() & 0xff), utf16le += char(c.unicode() >> 8);
    // UTF-16BE puts the high byte first, so 'ö' becomes 00 F6.
    QByteArray utf16be("\xFE\xFF");
    for (const QChar c : page)
        utf16be += char(c.unicode() >> 8), utf16be += char(c.unicode() & 0xff);
    // The UTF-8 body gets its EF BB BF mark in front.
    for (const QByteArray &body : {QByteArray("\xEF\xBB\xBF") + page.toUtf8(), utf16le, utf16be}) {
        Values values;
        InfoPage::read(InfoPage::decode(body), updateTags(), values);
        QCOMPARE(values.fileName, u"Größe.exe"_qs);
    }
}

void TestWeb::versionComparison_data()
{
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("newer");
    // Parts are compared as numbers, not as text: 10 beats 9, although "10" sorts before "9" as a
    // string.
    QTest::newRow("3.10 > 3.9.0.0") << "3.10" << true;
    QTest::newRow("3.9.0.1") << "3.9.0.1" << true;
    // Missing parts count as 0, so 3.9 equals 3.9.0.0.
    QTest::newRow("3.9 is not") << "3.9" << false;
    QTest::newRow("3.9.0.0 equal") << "3.9.0.0" << false;
    // A fifth part does not count, so 3.9.0.0.5 is not newer.
    QTest::newRow("3.9.0.0.5 is not") << "3.9.0.0.5" << false;
    QTest::newRow("3.8.9.9 is not") << "3.8.9.9" << false;
    QTest::newRow("3.9.0.0b reads 0") << "3.9.0.0b" << false;
    QTest::newRow("3.9.0.1b reads 0") << "3.9.0.1b" << false;
    QTest::newRow("4") << "4" << true;
}

void TestWeb::versionComparison()
{
    QFETCH(QString, published);
    QFETCH(bool, newer);
    QCOMPARE(InfoPage::isNewerVersion(published, u"3.9.0.0"_qs), newer);
}

void TestWeb::sizeTexts_data()
{
    // Below 1024 the text is in bytes, up to 1048575 in whole KB, and above that in MB with two
    // decimals.
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("text");
    // Taken from the system locale, so the expected text matches whatever region the test runs in.
    const QString point = QLocale::system().decimalPoint();
    QTest::newRow("1023") << "1023"
                          << "1023 Bytes";
    QTest::newRow("1024") << "1024"
                          << "1 KB";
    // 1048575 / 1024 = 1023.999, cut to 1023 KB, not rounded up.
    QTest::newRow("1048575") << "1048575"
                             << "1023 KB";
    QTest::newRow("1048576") << "1048576"
                             << "1" + point + "00 MB";
    // 1572863 / 1048576 = 1.4999991, rounded to 1.50 MB.
    QTest::newRow("1572863") << "1572863"
                             << "1" + point + "50 MB";
    // 2147483647 / 1048576 = 2047.9999995, rounded to 2048.00 MB, with no thousands separator.
    QTest::newRow("a thousand MB and more: no grouping") << "2147483647"
                                                         << "2048" + point + "00 MB";
    // 4294967296 is 2^32; sizes from that value up give no text.
    QTest::newRow("beyond 32 bits") << "4294967296"
                                    << "";
    QTest::newRow("no number") << "12k"
                               << "";
}

void TestWeb::sizeTexts()
{
    QFETCH(QString, size);
    QFETCH(QString, text);
    // The one-argument form uses the system locale; nullopt is compared as an empty string.
    QCOMPARE(FirmwareList::sizeText(size).value_or(QString()), text);
    // In regions that group thousands, with their own decimal separator.
    for (const char *region : {"en_US", "de_DE"}) {
        const QLocale locale{QLatin1String(region)};
        QString regional = text;
        regional.replace(QLocale::system().decimalPoint(), locale.decimalPoint());
        QCOMPARE(FirmwareList::sizeText(size, locale).value_or(QString()), regional);
    }
}

void TestWeb::homeUrlRules()
{
    // setHomeURL keeps only http and https URLs, whatever the scheme's case; anything else leaves
    // HomeURL empty.
    TtavWebFileInfo web;
    web.setHomeURL(u"ftp://host/x.txt"_qs);
    QCOMPARE(web.HomeURL(), QString());
    web.setHomeURL(u"https://host/x.txt"_qs); // the safe form is taken too
    QCOMPARE(web.HomeURL(), u"https://host/x.txt"_qs);
    // The upper-case scheme is taken and stored exactly as given.
    web.setHomeURL(u"HTTP://host/y.txt"_qs);
    QCOMPARE(web.HomeURL(), u"HTTP://host/y.txt"_qs);
    // thousands groups digits by three with commas, expected the same whatever the system locale.
    QCOMPARE(InfoPage::thousands(1234567), u"1,234,567"_qs);
    QCOMPARE(InfoPage::thousands(999), u"999"_qs);
    // A negative number is left as it is.
    QCOMPARE(InfoPage::thousands(-1), u"-1"_qs);
    QCOMPARE(InfoPage::bareFileName(u"../../etc/passwd"_qs), u"passwd"_qs);
    QCOMPARE(InfoPage::bareFileName(u"C:\\temp\\..\\q.exe"_qs), u"q.exe"_qs);
    // A last component of ".." gives an empty name.
    QCOMPARE(InfoPage::bareFileName(u"dir/.."_qs), QString());
}

void TestWeb::statusesAreFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("lastError");
    // Any status other than the ones the component accepts fails, including 201, a success status;
    // LastError reads "code: reason".
    QTest::newRow("404") << "/missing.txt"
                         << "404: Not Found";
    QTest::newRow("201") << "/status/201/x"
                         << "201: Created";
}

void TestWeb::statusesAreFailures()
{
    QFETCH(QString, path);
    QFETCH(QString, lastError);
    TtavWebFileInfo *web = newWeb(path);
    QVERIFY(!web->GetFileInfo());
    QCOMPARE(web->LastError(), lastError);
    QVERIFY(!web->Active());
    // Exactly one message is shown, and its text is the three-digit status code, e.g. "404".
    QCOMPARE(FMessages.size(), 1); // the status alone
    QCOMPARE(FMessages.first().second, lastError.left(3));
    // In silent mode the fetch still fails, but no further message is shown.
    web->SilentMode = true;
    QVERIFY(!web->GetFileInfo());
    QCOMPARE(FMessages.size(), 1);
}

void TestWeb::unreachableHost()
{
    // A port that nothing listens on.
    TtavWebFileInfo *web = newWeb(QString());
    web->setHomeURL(u"http://127.0.0.1:9/info.txt"_qs);
    QVERIFY(!web->GetFileInfo());
    QVERIFY(!web->LastError().isEmpty());
    QCOMPARE(FMessages.size(), 1);
    // The message starts with a fixed text plus "Exception: ", followed by the error.
    QVERIFY(FMessages.first().second.startsWith(
        u"Error retrieving update information.\r\nException: "_qs));
}

void TestWeb::redirectEntries()
{
    // A page with a Redirect entry makes GetFileInfo fetch the page it names and read the values
    // from there.
    FServer->put(u"first.txt"_qs, meta("Redirect", FServer->base().toUtf8() + "/second.txt"));
    FServer->put(u"second.txt"_qs, meta("Version", "3.10") + meta("FileName", "q.exe"));
    TtavWebFileInfo *web = newWeb(u"/first.txt"_qs);
    QVERIFY(web->GetFileInfo());
    QCOMPARE(web->FileVersion(), u"3.10"_qs);
    // A successful fetch leaves the component active, which the next call relies on.
    QVERIFY(web->Active());
    QVERIFY(web->GetFileInfo()); // no fetch while active

    // Two pages that name each other: stopped.
    FServer->put(u"loop-a.txt"_qs, meta("Redirect", FServer->base().toUtf8() + "/loop-b.txt"));
    // Each page names the other, so following them never ends; the fetch must stop and report
    // redirections.
    FServer->put(u"loop-b.txt"_qs, meta("Redirect", FServer->base().toUtf8() + "/loop-a.txt"));
    web = newWeb(u"/loop-a.txt"_qs);
    QVERIFY(!web->GetFileInfo());
    QVERIFY2(web->LastError().contains(u"redirections"_qs), qPrintable(web->LastError()));
    // ... and one that points to a local file is not followed.
    FServer->put(u"local.txt"_qs, meta("Redirect", "file:///etc/passwd"));
    web = newWeb(u"/local.txt"_qs);
    QVERIFY(!web->GetFileInfo());
}

void TestWeb::download_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("announced");
    // Each row gives a path prefix and the total that progress should report at the end; /nolength
    // answers without a length, so the total is -1.
    QTest::newRow("with a length") << "" << qint64(300000);
    QTest::newRow("without a length") << "/nolength" << qint64(-1);
}

void TestWeb::download()
{
    QFETCH(QString, prefix);
    QFETCH(qint64, announced);
    // Every seventh byte is changed, so a cut, doubled or reordered block would show up in the
    // comparison.
    QByteArray content(300000, 'q');
    for (int i = 0; i < content.size(); i += 7)
        content[i] = char(i);
    FServer->put(u"files/fw.zip"_qs, content);
    TtavWebFileInfo *web = newWeb(QString());
    QList<qint64> totals;
    qint64 last = 0;
    // Received bytes must never go down between progress signals.
    connect(web, &TtavWebFileInfo::downloadProgress, this, [&](qint64 received, qint64 total) {
        QVERIFY(received >= last);
        last = received;
        totals << total;
    });
    // The announced size is part of the name, so the two rows write to fw-300000.zip and
    // fw--1.zip.
    const QString target = FDir.filePath(u"fw-%1.zip"_qs.arg(announced));
    QVERIFY(web->DoDownload(FServer->base() + prefix + u"/files/fw.zip"_qs, target, u"x"_qs));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    // The last progress report equals the whole size.
    QCOMPARE(last, content.size());
    QVERIFY(!totals.isEmpty());
    QCOMPARE(totals.last(), announced);
    // The checksum is the lower-case hex SHA-256 of the bytes received.
    QCOMPARE(
        web->lastDownloadSha256(),
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
}

void TestWeb::cancelLeavesTheOldFile()
{
    // 2 MiB sent through /slow, so cancel can arrive in the middle of the transfer.
    FServer->put(u"files/big.zip"_qs, QByteArray(2 * 1024 * 1024, 'b'));
    TtavWebFileInfo *web = newWeb(QString());
    qint64 seen = 0;
    connect(web, &TtavWebFileInfo::downloadProgress, this, [&](qint64 received, qint64) {
        seen = received;
        // cancel is called from inside the progress handler once 32768 bytes have arrived.
        if (received >= 32768)
            web->cancel();
    });
    const QString target = FDir.filePath(u"partial.zip"_qs);
    writeOld(target);
    QVERIFY(!web->DoDownload(FServer->base() + u"/slow/files/big.zip"_qs, target, u"x"_qs));
    // A cancelled download reports exactly this text.
    QCOMPARE(web->LastError(), u"404: Connection aborted on request"_qs);
    QVERIFY(seen >= 32768);
    // The old file is untouched and no temporary file is left beside it.
    QCOMPARE(readAll(target), QByteArray("the file before"));
    QCOMPARE(leftoversOf(target), QStringList());
}

void TestWeb::hostileDownloads_data()
{
    // Whatever the server does, the file already at the target changes only to a download that
    // is whole and checks out, and nothing of a failed one is left beside it.
    QTest::addColumn<QString>("path");
    // Each row also gives whether the checksum handed over matches and whether an existing file
    // may be replaced.
    QTest::addColumn<qint64>("pageSize"); // -1: the page names none
    QTest::addColumn<bool>("sumMatches");
    QTest::addColumn<bool>("mayReplace");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("error");
    QTest::newRow("complete") << "/files/small.bin" << qint64(-1) << true << true << true << "";
    QTest::newRow("404") << "/status/404/x" << qint64(-1) << true << true << false
                         << "404: Not Found";
    QTest::newRow("redirect to a local file")
        << "/redirect/file:%2F%2F%2Fetc%2Fpasswd" << qint64(-1) << true << true << false << "302: ";
    QTest::newRow("body cut short")
        << "/short/files/small.bin" << qint64(-1) << true << true << false << "closed";
    QTest::newRow("checksum differs") << "/files/small.bin" << qint64(-1) << false << true << false
                                      << "differs from the published one";
    // The page size of 1000 limits the body, and the message shows it grouped as 1,000.
    QTest::newRow("endless body beyond the page's size")
        << "/endless/files/small.bin" << qint64(1000) << true << true << false
        << "the server sent more than the 1,000 bytes the page announced";
    // The "0.5 s" in the text comes from the stall timeout the test sets.
    QTest::newRow("a byte now and then") << "/drip/100/files/small.bin" << qint64(-1) << true
                                         << true << false << "less than 1 KiB arrived in 0.5 s";
    // With replacing not allowed, the existing file makes the download fail with "already exists".
    QTest::newRow("a file there that may not be replaced")
        << "/files/small.bin" << qint64(-1) << true << false << false << "already exists";
}

void TestWeb::hostileDownloads()
{
    QFETCH(QString, path);
    QFETCH(qint64, pageSize);
    QFETCH(bool, sumMatches);
    QFETCH(bool, mayReplace);
    QFETCH(bool, replaced);
    QFETCH(QString, error);
    const QByteArray content("the new file");
    FServer->put(u"files/small.bin"_qs, content);
    TtavWebFileInfo *web = newWeb(QString());
    // 500 ms keeps the slow row short and sets the "0.5 s" in its message.
    web->DownloadStallTimeOutMs = 500;
    const QString target = FDir.filePath(u"keep.bin"_qs);
    writeOld(target);
    // The wrong sum is 64 zeros, the length of a SHA-256 hex text, so only its value differs.
    const QString sum =
        sumMatches ? QString::fromLatin1(
                         QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex())
                   : QString(64, u'0');
    // The options are passed in order: page size, checksum, may replace.
    QCOMPARE(web->DoDownload(FServer->base() + path, target, u"x"_qs, {pageSize, sum, mayReplace}),
             replaced);
    // Every row starts with the old file in place, yet only the row that may not replace expects
    // true.
    QCOMPARE(web->lastTargetExisted(), !mayReplace);
    QCOMPARE(readAll(target), replaced ? content : QByteArray("the file before"));
    QCOMPARE(leftoversOf(target), QStringList());
    if (!replaced)
        QVERIFY(!web->LastError().isEmpty());
    // An empty error column matches any text, so the complete row checks only the file.
    QVERIFY2(web->LastError().contains(error), qPrintable(web->LastError()));
}

void TestWeb::newFileFollowsTheUmask()
{
    // A new file gets what the user's umask allows, as any file the user's programs make.
    FServer->put(u"files/small.bin"_qs, "the new file");
    TtavWebFileInfo *web = newWeb(QString());
    // The umask is set only around the download and restored before any QVERIFY, so a failure
    // cannot leave the process with 027.
    const mode_t before = ::umask(027);
    const QString target = FDir.filePath(u"umask.bin"_qs);
    const bool done = web->DoDownload(FServer->base() + u"/files/small.bin"_qs, target, u"x"_qs);
    ::umask(before);
    QVERIFY(done);
    // The User flags stand for the current user, who owns this file, so they are masked off. The
    // rest must be 0666 & ~027 = 0640: owner read and write, group read.
    QCOMPARE(QFileInfo(target).permissions() &
                 ~QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                           QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}

void TestWeb::hostilePages_data()
{
    // A page is a few hundred bytes that arrive at once: one that never ends or that drips is
    // given up, each within its bound.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");
    // A page longer than 65,536 bytes is given up.
    QTest::newRow("endless") << "/endless/page.txt"
                             << "the page is longer than 65,536 bytes";
    // The "0.3 s" comes from PageTimeOutMs below.
    QTest::newRow("a byte now and then") << "/drip/100/page.txt"
                                         << "the page did not arrive within 0.3 s";
}

void TestWeb::hostilePages()
{
    QFETCH(QString, path);
    QFETCH(QString, error);
    FServer->put(u"page.txt"_qs, meta("Version", "3.10") + meta("FileName", "q.exe"));
    TtavWebFileInfo *web = newWeb(path);
    // A shorter page timeout keeps the slow row quick and sets the time in its message.
    web->PageTimeOutMs = 300;
    QVERIFY(!web->GetFileInfo());
    QVERIFY2(web->LastError().contains(error), qPrintable(web->LastError()));
}

void TestWeb::cutOffTransfersFail()
{
    // The server announces the whole length and stops halfway: neither a download nor a page
    // counts as read.
    FServer->put(u"files/half.zip"_qs, QByteArray(100000, 'h'));
    // The blank padding puts the FileName entry in the half that the server never sends.
    FServer->put(u"half.txt"_qs,
                 meta("Version", "3.10") + QByteArray(4000, ' ') + meta("FileName", "q.exe"));
    TtavWebFileInfo *web = newWeb(QString());
    QVERIFY(!web->DoDownload(FServer->base() + u"/short/files/half.zip"_qs,
                             FDir.filePath(u"half.zip"_qs), u"x"_qs));
    QVERIFY(!web->LastError().isEmpty());
    web = newWeb(u"/short/half.txt"_qs);
    QVERIFY(!web->GetFileInfo());
    // A failed page fetch leaves the component inactive.
    QVERIFY(!web->Active());
}

void TestWeb::firmwareListRows()
{
    // One list file can fill several rows: kx.txt at 3.13 goes to four models, and n2.txt goes to
    // ten printer groups.
    const QString folder = u"ftp/media/firmware/"_qs;
    FServer->put(folder + u"k3.txt"_qs, listFile("1.0", "k3fw.k3", "1023"));
    FServer->put(folder + u"kx.txt"_qs, listFile("3.13", "kx.kx", "1048576"));
    FServer->put(folder + u"ostrel_k.txt"_qs, listFile("3.12", "ok.kx", "2048"));
    FServer->put(folder + u"n2.txt"_qs, listFile("2.0", "n2.n2", "4096"));
    FServer->put(folder + u"n3.txt"_qs, listFile("3.0", "n3.tfw", "4096"));
    // A size too big to be taken becomes a failure that names the number.
    FServer->put(folder + u"n4.txt"_qs, listFile("4.0", "n4.tfw", "99999999999")); // too big
    FServer->put(folder + u"corvin3-200.txt"_qs, listFile("1", "c.32h", "10"));
    FServer->put(folder + u"corvin3-300.txt"_qs, listFile("1", "c.33h", "10"));
    FServer->put(folder + u"corvin4-200.txt"_qs, listFile("1", "c.42h", "10"));
    // a file of no model with a size that is no number: nothing, not even an error
    FServer->put(folder + u"corvin4-300.txt"_qs, listFile("1", "c.zzz", "lots"));
    // k8.txt is missing: 404
    FServer->put(folder + u"merv.txt"_qs, listFile("1", "MERV.tar.gz", "10"));

    TtavWebFileInfo web;
    // Nothing is shown; failures are checked in result.failures instead.
    web.SilentMode = true;
    // configure is called before load, on the same component.
    FirmwareList::configure(web);
    const FirmwareList::Result result = FirmwareList::load(web, QUrl(FServer->base()));
    QStringList printers;
    for (const FirmwareList::Row &row : result.rows)
        printers << row.printer + u'=' + row.file;
    // As loaded: list file after list file (k3, kx, ostrel_k, n2, n3, …), each in the
    // catalogue's order.
    QStringList expected{u"K3=k3fw.k3"_qs, u"K3-2=kx.kx"_qs,   u"K4=kx.kx"_qs,
                         u"K6=kx.kx"_qs,   u"K8/300=kx.kx"_qs, u"Ostrel K=ok.kx"_qs};
    // Each of these printer groups gets its own row with the same n2.n2 file.
    for (const char *n2 :
         {"K2+", "K4+, K4.3+, K4+M, K4+T", "K6+", "K8+", "Ostrel+2, Ostrel+4, Ostrel+6",
          "Ostrel C6", "Vinta4", "ZEB4, ZEB6", "FEN4, FEN6", "GRAU4M, GRAU4T"})
        expected << QLatin1String(n2) + u"=n2.n2"_qs;
    expected << u"IDRA1, IDRA4=n3.tfw"_qs << u"Corvin 3/200=c.32h"_qs << u"Corvin 3/300=c.33h"_qs
             << u"Corvin 4/200=c.42h"_qs << u"MERV=MERV.tar.gz"_qs;
    QCOMPARE(printers.join(u'|'), expected.join(u'|'));
    // The table's order: by printer name.
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        return a.section(u'=', 0, 0) < b.section(u'=', 0, 0);
    });
    QStringList sorted;
    for (const FirmwareList::Row &row : FirmwareList::byPrinterName(result.rows))
        sorted << row.printer + u'=' + row.file;
    QCOMPARE(sorted.join(u'|'), expected.join(u'|'));
    // The failures are checked by position: the first names the size, the second the 404.
    QCOMPARE(result.failures.size(), 2); // n4 (size) and k8 (404)
    QVERIFY(result.failures.at(0).contains(u"99999999999"_qs));
    QVERIFY(result.failures.at(1).contains(u"404: Not Found"_qs));
    // The row is looked up by printer name; the list comparison above already showed it is there.
    const auto k3 = std::find_if(result.rows.begin(), result.rows.end(),
                                 [](const FirmwareList::Row &r) { return r.printer == u"K3"; });
    // 1023 stays in bytes, as in sizeTexts.
    QCOMPARE(k3->size, u"1023 Bytes"_qs);
    // The list date is read day first.
    QCOMPARE(k3->date.date(), QDate(2024, 3, 12));
}

void TestWeb::kxVersionDecidesTheRows_data()
{
    // Whichever of the two ".kx" list files it came from, "3.13" exactly goes to the four K
    // models and any other version to Ostrel K.
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("printers");
    // The four models that take a .kx file at exactly 3.13.
    const QStringList k{u"K3-2"_qs, u"K4"_qs, u"K6"_qs, u"K8/300"_qs};
    QTest::newRow("Kx 3.13") << "Kx"
                             << "3.13" << k;
    QTest::newRow("Kx 3.12") << "Kx"
                             << "3.12" << QStringList{u"Ostrel K"_qs};
    QTest::newRow("Ostrel K 3.13") << "Ostrel K"
                                   << "3.13" << k;
    QTest::newRow("Ostrel K 3.13.0") << "Ostrel K"
                                     << "3.13.0" << QStringList{u"Ostrel K"_qs};
    // A leading blank makes the version differ from "3.13", so it goes to the other row.
    QTest::newRow("leading blank") << "Kx"
                                   << " 3.13" << QStringList{u"Ostrel K"_qs};
    // The N3 group takes a .TFW file for the single row listed here, so the extension is matched
    // regardless of case.
    QTest::newRow("tfw from N3") << "N3"
                                 << "1" << QStringList{u"IDRA1, IDRA4"_qs};
}

void TestWeb::kxVersionDecidesTheRows()
{
    QFETCH(QString, group);
    QFETCH(QString, version);
    QFETCH(QStringList, printers);
    // N groups are tried with fw.TFW, the others with fw.kx.
    const QString file = group.startsWith(u'N') ? u"fw.TFW"_qs : u"fw.kx"_qs;
    QStringList taken;
    // rowTakes is asked about every catalogue row by index, and the names of the rows that take
    // the file are collected in catalogue order.
    for (int row = 0; row < int(Catalogue::ModelFirmwareFiles.size()); ++row) {
        if (FirmwareList::rowTakes(row, file, version, group))
            taken << QLatin1String(Catalogue::ModelFirmwareFiles.at(size_t(row)).catalogueName);
    }
    QCOMPARE(taken, printers);
}

void TestWeb::updateCheck_data()
{
    using Result = TtavWebFileInfo::UpdateCheck::Result;
    // Each row gives the published version and checksum state, the expected result and a text the
    // single message must contain.
    QTest::addColumn<QByteArray>("published"); // "-": the page has no Version entry
    QTest::addColumn<int>("sha256");           // 1 matches, 0 differs, -1 none published
    QTest::addColumn<Result>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("newer, checksum matches") << QByteArray("3.10") << 1 << Result::Started << "";
    QTest::newRow("newer, checksum differs")
        << QByteArray("3.10") << 0 << Result::DownloadFailed << "differs from the published one";
    // With no checksum to check against, the file is saved but not started, and the message says
    // why.
    QTest::newRow("newer, no checksum published")
        << QByteArray("3.10") << -1 << Result::Saved << "publishes no SHA-256 checksum";
    // A version equal to CurrentVersion is not an update.
    QTest::newRow("same version") << QByteArray("3.9.0.0") << 1 << Result::Current
                                  << "There is no update available.";
    // A page without a Version entry makes the check fail.
    QTest::newRow("no version on the page")
        << QByteArray("-") << 1 << Result::Failed << "the page names no version";
}

void TestWeb::updateCheck()
{
    using Result = TtavWebFileInfo::UpdateCheck::Result;
    QFETCH(QByteArray, published);
    QFETCH(int, sha256);
    QFETCH(Result, result);
    QFETCH(QString, message);
    const QByteArray program("MZ new version");
    FServer->put(u"files/Quorvane-setup.exe"_qs, program);
    const QByteArray sum =
        sha256 == 1 ? QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex()
                    : QByteArray(64, '0');
    // FileName on the page points up a folder and must be reduced to a bare name; the SHA256 entry
    // is left out when no checksum is published.
    FServer->put(u"ftp/media/firmware/Quorvane.txt"_qs,
                 (published == "-" ? QByteArray() : meta("Version", published)) +
                     meta("FileName", "../Quorvane-setup.exe") +
                     meta("DownloadURL", FServer->base().toUtf8() + "/files/Quorvane-setup.exe") +
                     (sha256 < 0 ? QByteArray() : meta("SHA256", sum)));
    TtavWebFileInfo *web = newWeb(u"/ftp/media/firmware/Quorvane.txt"_qs);
    web->CurrentVersion = u"3.9.0.0"_qs;
    Answers answers;
    // The target is named after the data tag, so rows do not find each other's file.
    answers.file = FDir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".exe"_qs);
    const TtavWebFileInfo::UpdateCheck check = web->CheckForUpdate(answers);
    QCOMPARE(check.result, result);
    // Both Saved and Started mean the file is on disk.
    const bool saved = result == Result::Saved || result == Result::Started;
    // The checksum state is checked only in rows where a download took place.
    if (saved || result == Result::DownloadFailed)
        QCOMPARE(check.checksum, sha256 == 1   ? InfoPage::Checksum::Verified
                                 : sha256 == 0 ? InfoPage::Checksum::Mismatch
                                               : InfoPage::Checksum::NotVerified);
    // Only Started opens the file and then quits.
    QCOMPARE(answers.opened.size(), result == Result::Started ? 1 : 0);
    QCOMPARE(answers.quitCalled, result == Result::Started);
    // Rows with a message expect exactly one, containing that text.
    if (!message.isEmpty()) {
        QCOMPARE(FMessages.size(), 1);
        QVERIFY2(FMessages.first().second.contains(message), qPrintable(FMessages.first().second));
    }
    // Saved only when it checks out or nothing was published to check it against.
    QCOMPARE(readAll(*answers.file), saved ? program : QByteArray("(cannot be read)"));
}

void TestWeb::serverFileNames_data()
{
    // A name from the server becomes a bare, visible file name, or nothing.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bare");
    // Each row gives a name from the server and the bare name it should become.
    QTest::newRow("plain") << "Quorvane-setup.exe"
                           << "Quorvane-setup.exe";
    QTest::newRow("up a folder") << "../Quorvane-setup.exe"
                                 << "Quorvane-setup.exe";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "passwd";
    QTest::newRow("backslashes") << "..\\..\\x.exe"
                                 << "x.exe";
    // Leading dots are removed, so the result is not a hidden file.
    QTest::newRow("hidden") << ".bashrc"
                            << "bashrc";
    // Blanks and dots in front of the name are removed together.
    QTest::newRow("hidden after blanks") << " . .profile"
                                         << "profile";
    // The line break and the escape character are removed; the printable rest is kept.
    QTest::newRow("line break and escape") << "fw\n\x1b[2J.zip"
                                           << "fw[2J.zip";
    QTest::newRow("dots only") << ".."
                               << "";
    // A name ending in a slash names a folder and gives nothing.
    QTest::newRow("a folder") << "dir/"
                              << "";
}

void TestWeb::serverFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, bare);
    QCOMPARE(InfoPage::bareFileName(name), bare);
}

// Runs under a QCoreApplication with no GUI; its event loop is what the downloads and the local
// server work through.
QTEST_GUILESS_MAIN(TestWeb)
#include "tst_web.moc"
