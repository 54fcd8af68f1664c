// The settings file: what is read from it, checked as typed input, and a file that cannot be
// read is never overwritten.

#include "settings/globalsettings.h"
#include "settings/inifile.h"
#include "settings/mainformsettings.h"
#include "testfiles.h"
#include "translation/language.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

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
}

void TestSettings::filesThatAreNotSettings()
{
    // Refused at once, with a reason, and never replaced by save().
    QFETCH(QString, kind);
    const QString name = FDir.filePath(kind + QStringLiteral(".ini"));
    const QByteArray large = "[Global]\nEsctTimeOut=5\n" + QByteArray(2 * 1024 * 1024, ';');
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else if (kind == u"zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    else if (kind == u"folder")
        QVERIFY(QDir().mkpath(name));
    else
        writeTestFile(name, large);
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
    if (kind == u"large") {
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == large);
    } else if (kind == u"zero") {
        QVERIFY(after.isSymLink());
        QCOMPARE(after.symLinkTarget(), QStringLiteral("/dev/zero"));
    } else if (kind == u"folder") {
        QVERIFY(after.isDir());
    } else {
        QVERIFY(!after.isFile() && after.exists());
    }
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

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
