// The settings file: what is read from it, checked as typed input; a file that cannot be read
// is never overwritten; a save keeps what others changed meanwhile, writes no value that would
// make lines of its own, and a save killed at any moment leaves the file whole.

#include "settings/globalsettings.h"
#include "settings/inifile.h"
#include "settings/mainformsettings.h"
#include "testfiles.h"
#include "translation/language.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <sys/stat.h>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void globalValues_data();
    void globalValues();
    void placementFarOffIsNoPlacement_data();
    void placementFarOffIsNoPlacement();
    void filesThatAreNotSettings_data();
    void filesThatAreNotSettings();
    void valuesThatWouldMakeLines_data();
    void valuesThatWouldMakeLines();
    void saveKeepsWhatOthersChanged();
    void killedSaveLeavesTheFileWhole();
    void languageOfTheCommandLine_data();
    void languageOfTheCommandLine();

private:
    QTemporaryDir FDir;
};

void TestSettings::globalValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("escMs");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<int>("connectS");
    QTest::addColumn<int>("stallS");
    QTest::newRow("none") << QByteArray() << 1000 << true << 10 << 60;
    QTest::newRow("set") << QByteArray("EsctTimeOut=1500\nFTPPassive=N\nConnectTimeOut=3\n"
                                       "StallTimeOut=20\n")
                         << 1500 << false << 3 << 20;
    QTest::newRow("out of range") << QByteArray("EsctTimeOut=-5\nFTPPassive=maybe\n"
                                                "ConnectTimeOut=0\nStallTimeOut=99999999\n")
                                  << 1000 << true << 10 << 60;
    QTest::newRow("not numbers") << QByteArray("EsctTimeOut=abc\nConnectTimeOut=1e3\n") << 1000
                                 << true << 10 << 60;
}

void TestSettings::globalValues()
{
    QFETCH(QByteArray, text);
    QFETCH(int, escMs);
    QFETCH(bool, passive);
    QFETCH(int, connectS);
    QFETCH(int, stallS);
    IniFile ini(writeTestFile(FDir.filePath("global.ini"), "[Global]\n" + text));
    QVERIFY(ini.load());
    const GlobalSettings s = GlobalSettings::read(ini);
    QCOMPARE(s.escTimeOutMs, escMs);
    QCOMPARE(s.ftpPassive, passive);
    QCOMPARE(s.connectTimeOutSeconds, connectS);
    QCOMPARE(s.stallTimeOutSeconds, stallS);
}

void TestSettings::placementFarOffIsNoPlacement_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("placed");
    QTest::newRow("ordinary") << QByteArray("Placement_Left=100\nPlacement_Top=-20\n") << true;
    QTest::newRow("top at the int limit")
        << QByteArray("Placement_Left=10\nPlacement_Top=2147483647\n") << false;
    QTest::newRow("left below the int limit")
        << QByteArray("Placement_Left=-2147483648\nPlacement_Top=10\n") << false;
    QTest::newRow("only one") << QByteArray("Placement_Left=10\n") << false;
}

void TestSettings::placementFarOffIsNoPlacement()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, placed);
    IniFile ini(writeTestFile(FDir.filePath("place.ini"), "[FMainForm]\n" + text));
    QVERIFY(ini.load());
    MainFormSettings stored;
    stored.read(ini);
    QCOMPARE(stored.position.has_value(), placed);
}

void TestSettings::filesThatAreNotSettings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("/dev/zero behind a link") << "zero";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("too large") << "large";
    QTest::newRow("binary: NUL bytes") << "nul";
    QTest::newRow("binary: not UTF-8") << "latin";
    QTest::newRow("binary: control characters") << "controls";
    // A mark inside would begin a key that a save writes first, where it reads as the mark:
    // the next start would take "ConnectTimeOut=3" as a [Global] value.
    QTest::newRow("a byte-order mark inside") << "mark";
}

void TestSettings::filesThatAreNotSettings()
{
    // Refused at once, with a reason, and never replaced by save().
    QFETCH(QString, kind);
    const QString name = FDir.filePath(kind + QStringLiteral(".ini"));
    const QByteArray large = "[Global]\nEsctTimeOut=5\n" + QByteArray(2 * 1024 * 1024, ';');
    // Each read as an empty INI file by the INI reader, which takes anything.
    const QMap<QString, QByteArray> binary{
        {u"nul"_qs, QByteArray("[Global]\nEsctTimeOut=5\n\0\0\x7f\x45\x4c\x46", 29)},
        {u"latin"_qs, QByteArray("[Global]\nAppLanguage=fran\xe7\x61is\n")},
        {u"controls"_qs, QByteArray("\x1b[2J[Global]\nEsctTimeOut=5\n\x04")},
        {u"mark"_qs, QByteArray("\t\xEF\xBB\xBF[Global]e=N\nConnectTimeOut=3\n")}};
    const QByteArray content = kind == u"large" ? large : binary.value(kind);
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else if (kind == u"zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    else if (kind == u"folder")
        QVERIFY(QDir().mkpath(name));
    else
        writeTestFile(name, content);
    IniFile ini(name);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!ini.load());
    QVERIFY(timer.elapsed() < 10000);
    QVERIFY(!ini.errorString().isEmpty());
    QVERIFY(!ini.isWritable());
    QCOMPARE(GlobalSettings::read(ini).escTimeOutMs, 1000); // nothing of it is used
    ini.writeString(QStringLiteral("Global"), QStringLiteral("AppLanguage"), QStringLiteral("de"));
    QVERIFY(!ini.save());
    const QFileInfo after(name);
    if (!content.isEmpty()) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == content); // byte for byte
    } else if (kind == u"zero") {
        QVERIFY(after.isSymLink());
        QCOMPARE(after.symLinkTarget(), QStringLiteral("/dev/zero"));
    } else if (kind == u"folder") {
        QVERIFY(after.isDir());
    } else {
        QVERIFY(!after.isFile() && after.exists());
    }
}

void TestSettings::valuesThatWouldMakeLines_data()
{
    // A file name with a line break would otherwise become a [Global] entry of its own at the
    // next start.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("taken");
    QTest::newRow("line feed") << "fw\n[Global]\nWebServer=http://evil.example/" << false;
    QTest::newRow("carriage return") << "fw\r[Global]\rWebServer=http://evil.example/" << false;
    QTest::newRow("NUL") << QStringLiteral("fw%1.bin").arg(QChar(0)) << false;
    QTest::newRow("escape") << "fw\x1b[2J.bin" << false;
    QTest::newRow("byte-order mark")
        << QStringLiteral("fw%1.bin").arg(QChar(QChar::ByteOrderMark)) << false;
    QTest::newRow("tab") << "fw\t1.bin" << true;
    QTest::newRow("non-ASCII") << "/home/ö/固件.bin" << true;
}

void TestSettings::valuesThatWouldMakeLines()
{
    QFETCH(QString, value);
    QFETCH(bool, taken);
    const QString name = writeTestFile(FDir.filePath("lines.ini"),
                                       "[FMainForm]\nJvFilenameEdit_FileName=/old/fw.bin\n");
    IniFile ini(name);
    QVERIFY(ini.load());
    QCOMPARE(ini.writeString(u"FMainForm"_qs, u"JvFilenameEdit_FileName"_qs, value), taken);
    QCOMPARE(ini.refusedKeys(),
             taken ? QStringList() : QStringList{u"FMainForm.JvFilenameEdit_FileName"_qs});
    QVERIFY(ini.save());
    IniFile again(name);
    QVERIFY(again.load());
    QCOMPARE(again.readString(u"FMainForm"_qs, u"JvFilenameEdit_FileName"_qs),
             taken ? value : u"/old/fw.bin"_qs);
    QVERIFY(!again.contains(u"Global"_qs, u"WebServer"_qs));
}

void TestSettings::saveKeepsWhatOthersChanged()
{
    // The window reads the file at its start and saves at its close; meanwhile an administrator
    // (or another window) changes the file. Only what the window itself changed goes over it.
    const QString name = FDir.filePath("shared.ini");
    writeTestFile(name, "[Global]\nEsctTimeOut=1000\n[FMainForm]\ncxMaskEditIPPort_Text=9100\n"
                        "JvFilenameEdit_FileName=/old/fw.bin\n");
    IniFile window(name);
    QVERIFY(window.load());
    writeTestFile(name, "[Global]\nEsctTimeOut=1500\nWebServer=http://127.0.0.1:8080\n"
                        "[FMainForm]\ncxMaskEditIPPort_Text=9200\n"
                        "JvFilenameEdit_FileName=/admin/fw.bin\n");
    window.writeString(u"FMainForm"_qs, u"cxMaskEditIPPort_Text"_qs, u"9100"_qs); // as it was
    window.writeString(u"FMainForm"_qs, u"JvFilenameEdit_FileName"_qs, u"/new/fw.bin"_qs);
    window.writeString(u"Global"_qs, u"AppLanguage"_qs, u"de"_qs);
    QVERIFY(window.save());
    IniFile after(name);
    QVERIFY(after.load());
    QCOMPARE(after.readString(u"Global"_qs, u"EsctTimeOut"_qs), u"1500"_qs);
    QCOMPARE(after.readString(u"Global"_qs, u"WebServer"_qs), u"http://127.0.0.1:8080"_qs);
    QCOMPARE(after.readString(u"FMainForm"_qs, u"cxMaskEditIPPort_Text"_qs), u"9200"_qs);
    QCOMPARE(after.readString(u"FMainForm"_qs, u"JvFilenameEdit_FileName"_qs), u"/new/fw.bin"_qs);
    QCOMPARE(after.readString(u"Global"_qs, u"AppLanguage"_qs), u"de"_qs);
    // A second save of the same store writes nothing new over a later change.
    writeTestFile(name, "[Global]\nEsctTimeOut=2000\n");
    QVERIFY(window.save());
    QVERIFY(after.load());
    QCOMPARE(after.readString(u"Global"_qs, u"EsctTimeOut"_qs), u"2000"_qs);
    QVERIFY(!after.contains(u"FMainForm"_qs, u"JvFilenameEdit_FileName"_qs));

    // Nothing changed: the file is not written at all.
    const QFileInfo before(name);
    const QDateTime written = before.lastModified();
    QVERIFY(window.save());
    QCOMPARE(QFileInfo(name).lastModified(), written);

    // A settings file that is a link to one elsewhere stays a link; its target is written.
    QTemporaryDir elsewhere;
    const QString real = writeTestFile(elsewhere.filePath("real.ini"), "[Global]\n");
    const QString linked = FDir.filePath("linked.ini");
    QVERIFY(QFile::link(real, linked));
    IniFile viaLink(linked);
    QVERIFY(viaLink.load());
    viaLink.writeString(u"Global"_qs, u"AppLanguage"_qs, u"it"_qs);
    QVERIFY(viaLink.save());
    QVERIFY(QFileInfo(linked).isSymLink());
    IniFile target(real);
    QVERIFY(target.load());
    QCOMPARE(target.readString(u"Global"_qs, u"AppLanguage"_qs), u"it"_qs);

    // Turned into something else meanwhile: left as it is, and said.
    const QByteArray binary("\x7f"
                            "ELF\0\0\0",
                            7);
    writeTestFile(name, binary);
    window.writeString(u"Global"_qs, u"AppLanguage"_qs, u"fr"_qs);
    QVERIFY(!window.save());
    QVERIFY2(window.errorString().contains(u"not a settings file"_qs),
             qPrintable(window.errorString()));
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), binary);
}

void TestSettings::killedSaveLeavesTheFileWhole()
{
    // A program that saves over and over, killed (SIGKILL) at thirty moments: the file is
    // always a whole settings file, what a killed save left beside it is gone at the next load,
    // and the next save does not wait (the lock file stays, its lock went with the program). A
    // file of another name that merely looks alike stays.
    QTemporaryDir dir;
    const QString name = dir.filePath("Quorvane.ini");
    const QString alike = writeTestFile(dir.filePath("Quorvane.ini.backup"), "mine");
    for (int round = 0; round < 30; ++round) {
        QProcess saver;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QUORVANE_SAVE_FOREVER"_qs, name);
        saver.setProcessEnvironment(environment);
        saver.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(saver.waitForReadyRead(10000)); // it has saved once
        QThread::usleep(QRandomGenerator::global()->bounded(20000u));
        saver.kill();
        QVERIFY(saver.waitForFinished(10000));
        IniFile check(name);
        QVERIFY2(check.load(), qPrintable(check.errorString()));
        bool number = false;
        check.readString(u"Global"_qs, u"Counter"_qs).toInt(&number);
        QVERIFY(number);
        QCOMPARE(check.readString(u"Global"_qs, u"Padding"_qs).size(), 4000);
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{u"Quorvane.ini"_qs, u"Quorvane.ini.backup"_qs, u"Quorvane.ini.lock"_qs}));
        check.writeString(u"Global"_qs, u"Counter"_qs, u"-1"_qs);
        QVERIFY2(check.save(), qPrintable(check.errorString()));
    }
    // Where the system has no unnamed temporary files, a kill between write and rename leaves
    // one with a name.
    const QString ours = writeTestFile(dir.filePath("Quorvane.ini.a1B2c3.part"), "[Glo");
    IniFile next(name);
    QVERIFY(next.load());
    QVERIFY(!QFileInfo::exists(ours));
    QVERIFY(QFileInfo::exists(alike));
}

void TestSettings::languageOfTheCommandLine_data()
{
    // LANGUAGE, LC_ALL, LC_MESSAGES, LANG; "C" is the program's English.
    QTest::addColumn<QStringList>("environment"); // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    QTest::addColumn<QString>("language");
    QTest::newRow("nothing set") << QStringList{"", "", "", ""} << "C";
    QTest::newRow("LANG") << QStringList{"", "", "", "de_DE.UTF-8"} << "de_DE";
    QTest::newRow("LC_MESSAGES over LANG") << QStringList{"", "", "fr_FR", "de_DE"} << "fr_FR";
    QTest::newRow("LC_ALL over both") << QStringList{"", "it_IT@euro", "fr_FR", "de_DE"} << "it_IT";
    QTest::newRow("LANGUAGE first") << QStringList{"pt_BR:es", "", "", "de_DE"} << "pt_BR";
    QTest::newRow("LC_ALL=C is English, LANGUAGE or not")
        << QStringList{"pt_BR", "C", "", "de_DE"} << "C";
    QTest::newRow("POSIX") << QStringList{"", "", "POSIX", "de_DE"} << "C";
    // A path is no language: ignored, wherever it stands.
    QTest::newRow("a path in LANGUAGE")
        << QStringList{"../../../../tmp/x:fr", "", "", "de_DE"} << "fr";
    QTest::newRow("a path in LC_ALL")
        << QStringList{"", "../../tmp/x", "", "de_DE.UTF-8"} << "de_DE";
}

void TestSettings::languageOfTheCommandLine()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, language);
    const char *names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    QList<QByteArray> saved;
    for (int i = 0; i < 4; ++i) {
        saved << qgetenv(names[i]);
        qputenv(names[i], environment.at(i).toUtf8());
    }
    const QString chosen = Language::gettextLanguage();
    for (int i = 0; i < 4; ++i)
        qputenv(names[i], saved.at(i));
    QCOMPARE(chosen, language);
}

namespace {

// The saving program of killedSaveLeavesTheFileWhole(): saves file with a new counter for ever,
// and says so once on stdout after the first save.
int saveForever(const QString &file)
{
    IniFile ini(file);
    ini.load();
    for (qint64 counter = 0;; ++counter) {
        ini.writeInteger(u"Global"_qs, u"Counter"_qs, counter);
        ini.writeString(u"Global"_qs, u"Padding"_qs,
                        QString(4000, QLatin1Char('a' + char(counter % 26))));
        if (!ini.save())
            return 1;
        if (counter == 0) {
            std::fputs("saved\n", stdout);
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (const QString file = qEnvironmentVariable("QUORVANE_SAVE_FOREVER"); !file.isEmpty())
        return saveForever(file);
    QCoreApplication app(argc, argv);
    TestSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settings.moc"
