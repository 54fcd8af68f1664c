// The update request shared by the window and the command line.

#include "catalogue/catalogue.h"
#include "workflow/ipv4address.h"
#include "workflow/updateworkflow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestWorkflow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checkFile_data();
    void checkFile();
    void commandChoice_data();
    void commandChoice();
    void requestProperties();
    void prepareTexts_data();
    void prepareTexts();
    void resultTexts();
    void ipv4Addresses_data();
    void ipv4Addresses();

private:
    QString touch(const QString &name);
    QTemporaryDir FDir;
};

QString TestWorkflow::touch(const QString &name)
{
    const QString path = FDir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(path));
    return path;
}

void TestWorkflow::initTestCase()
{
    for (const char *name : {"fw.n2", "FW.K3", "fw.bk3", "fw.bnl", "fw.ppp", "fw.tar.gz", "fw.tfw",
                             "fw.bin", "noextension", "a.b/firmware"})
        touch(QString::fromLatin1(name));
    QDir(FDir.path()).mkdir("folder.n2");
}

void TestWorkflow::checkFile_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("refusal"); // empty: accepted; %s: the path as given

    const QString wrong =
        QStringLiteral("The file %1 is not a valid firmware file for this printer !");
    QTest::newRow("firmware K4+") << 13 << 0 << "fw.n2"
                                  << "";
    QTest::newRow("capital extension") << 6 << 0 << "FW.K3"
                                       << "";
    QTest::newRow("bootloader K3") << 6 << 1 << "fw.bk3"
                                   << "";
    QTest::newRow("bootloader R4") << 10 << 1 << "fw.bnl"
                                   << "";
    QTest::newRow("bootloader K4") << 7 << 1 << "fw.bnl"
                                   << "";
    QTest::newRow("bootloader K3 wrong") << 6 << 1 << "fw.bnl" << wrong.arg("fw.bnl");
    QTest::newRow("PPP") << 15 << 1 << "fw.ppp"
                         << "";
    QTest::newRow("MERV tar.gz") << 26 << 0 << "fw.tar.gz"
                                 << "";
    QTest::newRow("DULMA 2") << 29 << 0 << "fw.tfw"
                             << "";
    QTest::newRow("wrong extension") << 13 << 0 << "fw.bin" << wrong.arg("fw.bin");
    QTest::newRow("no extension") << 13 << 0 << "noextension" << wrong.arg("noextension");
    QTest::newRow("dot only in the folder") << 13 << 0 << "a.b/firmware" << wrong.arg("firmware");
    QTest::newRow("missing") << 13 << 0 << "absent.n2"
                             << "File not found %s";
    QTest::newRow("folder") << 13 << 0 << "folder.n2"
                            << "File not found %s";
}

void TestWorkflow::checkFile()
{
    QFETCH(int, model);
    QFETCH(int, kind);
    QFETCH(QString, file);
    QFETCH(QString, refusal);
    const QString path = FDir.filePath(file);
    const auto result = Workflow::checkFile(model, kind, path);
    if (refusal.isEmpty()) {
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
    } else {
        QVERIFY(result);
        QCOMPARE(*result, QString(refusal).replace("%s", path));
    }
}

void TestWorkflow::commandChoice_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("command");
    for (int m = 0; m <= 5; ++m)
        QTest::addRow("%d firmware", m) << m << 0 << false;
    for (int m = 6; m <= 21; ++m) {
        QTest::addRow("%d firmware", m) << m << 0 << true;
        QTest::addRow("%d second", m) << m << 1 << false;
    }
    for (int m = 22; m <= 26; ++m)
        QTest::addRow("%d firmware", m) << m << 0 << false;
    for (int m = 27; m <= 29; ++m)
        QTest::addRow("%d firmware", m) << m << 0 << true;
}

void TestWorkflow::commandChoice()
{
    QFETCH(int, model);
    QFETCH(int, kind);
    QFETCH(bool, command);
    QCOMPARE(Workflow::commandFor(model, kind),
             command ? QByteArray("q17;6914\r\n") : QByteArray());
}

void TestWorkflow::requestProperties()
{
    // A raw TCP firmware update of model 27: port, address, command and file.
    SendProperties p;
    p.Command = "stale";
    Workflow::setUpRawTcp(p, QStringLiteral("192.168.10.110"), QStringLiteral("9100"));
    Workflow::setUpTransfer(p, 27, 0, QStringLiteral("/tmp/fw.tfw"));
    QCOMPARE(p.PortType, QStringLiteral("IP"));
    QCOMPARE(p.IPAddress, QStringLiteral("192.168.10.110"));
    QCOMPARE(p.IPPort, QStringLiteral("9100"));
    QCOMPARE(p.Command.size(), 10);
    QCOMPARE(p.FileName, QStringLiteral("/tmp/fw.tfw"));
    Workflow::setUpTransfer(p, 5, 0, QStringLiteral("/tmp/fw.kx"));
    QVERIFY(p.Command.isEmpty()); // cleared for a model without the command
}

void TestWorkflow::prepareTexts_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    const QString keys = QStringLiteral(
        "Prepare the printer to update the firmware:\r\n 1) Switch the printer off, press "
        "simultaneously the four function keys and switch it on again.\r\n 2) Check that the "
        "screen is displaying \"SYSTEM UPDATE\"\r\n\r\nNow the printer is waiting for the "
        "firmware, validating this dialog will begin the update.");
    const QString led = QStringLiteral(
        "Prepare the printer to update the firmware:\r\n 1) Check that the printer is on\r\n 2) "
        "Check that there is no error (red led on)");
    const QString ready = QStringLiteral(
        "Prepare the printer to update the firmware:\r\n 1) Make sure that your printer is "
        "online\r\n 2) Take care that there is no error and that the printer displays "
        "'Ready'.\r\nNow the printer is waiting for the firmware, validating this dialog will "
        "begin the update.");
    const QString ppp = QStringLiteral(
        "Prepare the printer to send your PPP file:\r\n 1) Check that the printer is on\r\n 2) "
        "Check that there is no error (red led on)");
    const QString bootloader = QStringLiteral(
        "Prepare the printer to update the bootloader:\r\n 1) Check that the printer is on\r\n "
        "2) Check that there is no error (red led on)");

    for (int m = 0; m <= 4; ++m)
        QTest::addRow("%d firmware", m) << m << 0 << keys;
    QTest::newRow("10 firmware") << 10 << 0 << led;
    for (int m : {5, 9, 11, 12, 21, 22, 26, 29})
        QTest::addRow("%d firmware", m) << m << 0 << ready;
    for (int m : {12, 15, 21, 22})
        QTest::addRow("%d second", m) << m << 1 << ppp;
    for (int m : {5, 6, 10, 11})
        QTest::addRow("%d second", m) << m << 1 << bootloader;
}

void TestWorkflow::prepareTexts()
{
    QFETCH(int, model);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QCOMPARE(Workflow::prepareText(model, kind), text);
}

void TestWorkflow::resultTexts()
{
    QCOMPARE(Workflow::resultText(0),
             QStringLiteral("File transfer finished. Waiting to update..."));
    QCOMPARE(Workflow::resultText(1), QStringLiteral("Transfer failed."));
    QCOMPARE(Workflow::resultText(2),
             QStringLiteral("Transfer cancelled by user.\r\nPlease cancel task on printer."));
    QCOMPARE(Workflow::resultText(3),
             QStringLiteral("Login failed. Please check username and/or password."));
    QVERIFY(Workflow::resultText(-2).isEmpty());
    QVERIFY(Workflow::resultText(-3).isEmpty());
    QCOMPARE(Workflow::updateDoneText(),
             QStringLiteral("Update done.\r\nIf your printer is not ready, please press any key "
                            "on printer to reboot it."));
}

void TestWorkflow::ipv4Addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number"); // -1: refused
    QTest::newRow("default") << "192.168.10.110" << qint64(0xC0A80A6E);
    QTest::newRow("leading zero is decimal") << "192.168.1.08" << qint64(0xC0A80108);
    QTest::newRow("spaces around") << " 10.0.0.1 " << qint64(0x0A000001);
    QTest::newRow("highest") << "255.255.255.255" << qint64(0xFFFFFFFF);
    QTest::newRow("three parts") << "192.168.10" << qint64(-1);
    QTest::newRow("one part") << "192" << qint64(-1);
    QTest::newRow("part above 255") << "192.168.10.256" << qint64(-1);
    QTest::newRow("empty part") << "192..10.1" << qint64(-1);
    QTest::newRow("letters") << "printer.local" << qint64(-1);
    QTest::newRow("hex") << "0x7f.0.0.1" << qint64(-1);
}

void TestWorkflow::ipv4Addresses()
{
    QFETCH(QString, text);
    QFETCH(qint64, number);
    const auto parsed = ipv4Number(text);
    if (number < 0) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(qint64(*parsed), number);
    QCOMPARE(ipv4Number(ipv4Text(*parsed)), parsed);
}

QTEST_GUILESS_MAIN(TestWorkflow)
#include "tst_workflow.moc"
