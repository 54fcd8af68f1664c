// The update request shared by the window and the command line.

#include "catalogue/catalogue.h"
#include "workflow/ipv4address.h"
#include "workflow/updateworkflow.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestWorkflow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checkFile_data();
    void checkFile();
    void commandChoice_data();
    void commandChoice();
    void plan_data();
    void plan();
    void devicePlans();
    void ftpPlans();
    void questions();
    void outcomes_data();
    void outcomes();
    void outcomesOfReports_data();
    void outcomesOfReports();
    void filesThatAreNotRegular();
    void prepareTexts_data();
    void prepareTexts();
    void resultTexts();
    void ipv4Addresses_data();
    void ipv4Addresses();

private:
    QString touch(const QString &name);
    // Holds the files made in initTestCase and by the tests. It is shared by every test function
    // of the run.
    QTemporaryDir FDir;
};

// Creates an empty file under FDir, making its parent folders first, and returns the full path.
// For example, "a.b/firmware" creates the folder a.b. It uses qFatal because it returns a value,
// so QVERIFY cannot be used.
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
    // Files for checkFile: an upper-case extension, a double extension, a file with no extension,
    // and one whose only dot is in the folder name.
    for (const char *name : {"fw.n2", "FW.K3", "fw.bk3", "fw.bnl", "fw.ppp", "fw.tar.gz", "fw.tfw",
                             "fw.bin", "noextension", "a.b/firmware", "fw.r4", "fw.32h"})
        touch(QString::fromLatin1(name));
    // A folder with a firmware extension, so that folders are shown to be refused like missing
    // files.
    QDir(FDir.path()).mkdir("folder.n2");
}

void TestWorkflow::checkFile_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    // The %s in a refusal stands for the full path; the wrong-extension rows name only the file.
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
    // .bnl is accepted for models 10 and 7 but refused for model 6, so the accepted extension
    // depends on the model as well as on the kind.
    QTest::newRow("bootloader K3 wrong") << 6 << 1 << "fw.bnl" << wrong.arg("fw.bnl");
    QTest::newRow("PPP") << 15 << 1 << "fw.ppp"
                         << "";
    QTest::newRow("MERV tar.gz") << 26 << 0 << "fw.tar.gz"
                                 << "";
    QTest::newRow("DULMA 2") << 29 << 0 << "fw.tfw"
                             << "";
    QTest::newRow("wrong extension") << 13 << 0 << "fw.bin" << wrong.arg("fw.bin");
    QTest::newRow("no extension") << 13 << 0 << "noextension" << wrong.arg("noextension");
    // The refusal names only "firmware", the last part of the path. The dot in the folder a.b does
    // not count as an extension.
    QTest::newRow("dot only in the folder") << 13 << 0 << "a.b/firmware" << wrong.arg("firmware");
    // The missing-file refusal text is also given for the folder row.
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
    // checkFile returns an optional refusal text; an empty optional means the file is accepted.
    const auto result = Workflow::checkFile(model, kind, path);
    if (refusal.isEmpty()) {
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
    } else {
        QVERIFY(result);
        // The copy is made so that %s can be replaced by the path as given, leaving the fetched
        // value unchanged.
        QCOMPARE(*result, QString(refusal).replace("%s", path));
    }
}

void TestWorkflow::commandChoice_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("command");
    // Only kind 0 of models 6 to 21 and 27 to 29 gets a command. Models 0 to 5 and 22 to 26, and
    // kind 1 of 6 to 21, get none.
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
    // Every model and kind that has a command gets the same bytes; all others get an empty array.
    QCOMPARE(Workflow::commandFor(model, kind),
             command ? QByteArray("q17;6914\r\n") : QByteArray());
}

namespace {

// Answers the prepare question as told and remembers the text it was asked.
class Answers : public Workflow::UpdateQuestions
{
public:
    // Stands in for the user's answers. Every question returns the same yes or no and appends what
    // it was asked to asked, in order, so the tests can check both which questions came and in
    // what order.
    explicit Answers(bool yes)
        : FYes(yes)
    {}
    bool confirmPrepare(const Workflow::UpdatePlan &plan) override
    {
        asked << plan.prepareText;
        return FYes;
    }
    // Always fills in "typed", so a plan built after this question shows that the given password
    // was used.
    bool ftpPassword(const QString &userName, QString &password) override
    {
        asked << userName;
        password = QStringLiteral("typed");
        return FYes;
    }
    // Records every printer name offered and returns chosen, which is NoPrinterChosen unless a
    // test sets it.
    int chooseUsbPrinter(const QList<TUSBPrinter> &printers) override
    {
        for (const TUSBPrinter &printer : printers)
            asked << printer.PrinterName;
        return chosen;
    }
    QStringList asked;
    int chosen = NoPrinterChosen;

private:
    bool FYes;
};

} // namespace

void TestWorkflow::plan_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    // -1 leaves choice.port unset.
    QTest::addColumn<int>("port"); // -1: none selected
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("ipPort");
    // -1 means a plan is expected; otherwise the expected Refusal as a number.
    QTest::addColumn<int>("reason"); // -1: a plan
    QTest::addColumn<QString>("text");

    const int eth = int(Catalogue::PortEntry::Ethernet);
    const int none = -1;
    const QString ipPort = QStringLiteral("The IP port must be a number from 1 to 65535.");
    QTest::newRow("K4+ firmware") << 13 << 0 << "fw.n2" << eth << "192.168.10.110"
                                  << "9100" << none << "";
    // The leading zeros are read as decimal. plan() compares the IP address with the normalised
    // form from ipv4Text.
    QTest::newRow("OSTREL Q, port field hidden") << 27 << 0 << "fw.tfw" << eth << "010.000.000.001"
                                                 << "9100" << none << "";
    // The IP port must be a whole number from 1 to 65535. 0, 70000, letters and an empty field
    // each give the same refusal text.
    QTest::newRow("IP port 0") << 13 << 0 << "fw.n2" << eth << "192.168.10.110"
                               << "0" << int(Workflow::Refusal::BadAddress) << ipPort;
    QTest::newRow("IP port 70000") << 13 << 0 << "fw.n2" << eth << "192.168.10.110"
                                   << "70000" << int(Workflow::Refusal::BadAddress) << ipPort;
    QTest::newRow("IP port abc") << 13 << 0 << "fw.n2" << eth << "192.168.10.110"
                                 << "abc" << int(Workflow::Refusal::BadAddress) << ipPort;
    QTest::newRow("IP port empty") << 13 << 0 << "fw.n2" << eth << "192.168.10.110"
                                   << "" << int(Workflow::Refusal::BadAddress) << ipPort;
    QTest::newRow("address incomplete")
        << 13 << 0 << "fw.n2" << eth << "192.168.10"
        << "9100" << int(Workflow::Refusal::BadAddress)
        << "\"192.168.10\" is not a valid IP address. Please enter the printer's IP address, "
           "such as 192.168.10.110.";
    QTest::newRow("no port selected")
        << 10 << 0 << "fw.r4" << none << "192.168.10.110"
        << "9100" << int(Workflow::Refusal::BadChoice) << "Please choose the port of the printer.";
    QTest::newRow("Ethernet not offered")
        << 0 << 0 << "fw.32h" << eth << "192.168.10.110"
        << "9100" << int(Workflow::Refusal::PortNotOffered)
        << "The printer Corvin3 200dpi cannot be updated over the port Ethernet.";
    QTest::newRow("no second kind") << 23 << 1 << "fw.tfw" << eth << "192.168.10.110"
                                    << "9100" << int(Workflow::Refusal::KindNotOffered)
                                    << "The printer PELVO 2, PELVO 4, PELVO 4.3, PELVO 6.3 has no "
                                       "second update kind.";
    QTest::newRow("no such model")
        << 30 << 0 << "fw.n2" << eth << "192.168.10.110"
        << "9100" << int(Workflow::Refusal::BadChoice) << "There is no printer model 30.";
    // The file is checked before the port. With no port and an empty address, the reason is still
    // BadFile; the empty text is not compared.
    QTest::newRow("file missing before the port") << 13 << 0 << "absent.n2" << none << ""
                                                  << "" << int(Workflow::Refusal::BadFile) << "";
}

void TestWorkflow::plan()
{
    QFETCH(int, model);
    QFETCH(int, kind);
    QFETCH(QString, file);
    QFETCH(int, port);
    QFETCH(QString, address);
    QFETCH(QString, ipPort);
    QFETCH(int, reason);
    QFETCH(QString, text);

    Workflow::UpdateChoice choice;
    choice.model = model;
    choice.kind = kind;
    choice.fileName = FDir.filePath(file);
    if (port >= 0)
        choice.port = Catalogue::PortEntry(port);
    choice.device = QStringLiteral("/dev/ttyS0");
    choice.address = address;
    choice.ipPort = ipPort;
    // escTimeOutMs is in milliseconds; the other two are in seconds.
    GlobalSettings settings;
    settings.escTimeOutMs = 1500;
    settings.connectTimeOutSeconds = 5;
    settings.stallTimeOutSeconds = 7;

    const Workflow::PlanResult result = Workflow::planUpdate(choice, settings);
    if (reason >= 0) {
        QVERIFY(!result.plan);
        QCOMPARE(int(result.refusal.reason), reason);
        if (!text.isEmpty())
            QCOMPARE(result.refusal.text, text);
        return;
    }
    QVERIFY2(result.plan, qPrintable(result.refusal.text));
    const Workflow::UpdatePlan &plan = *result.plan;
    const SendProperties &p = plan.properties;
    QCOMPARE(p.PortType, QStringLiteral("IP"));
    QCOMPARE(p.IPAddress, ipv4Text(*ipv4Number(address)));
    QCOMPARE(p.IPPort, QStringLiteral("9100"));
    QCOMPARE(p.Command, Workflow::commandFor(model, kind));
    QCOMPARE(p.FileName, choice.fileName);
    QCOMPARE(p.ESCtTimeOut, 1500);
    // Seconds become milliseconds: 5 gives 5000, and 7000 on the next line comes from 7, while
    // 1500 ms is copied as is.
    QCOMPARE(p.ConnectTimeOut, 5000);
    QCOMPARE(p.StallTimeOut, 7000);
    QCOMPARE(plan.target, p.IPAddress + QStringLiteral(":9100"));
    QCOMPARE(plan.waitMs, Catalogue::updateWaitMs(model, kind));
    QCOMPARE(plan.waitDelayMs, 0);
    QCOMPARE(plan.prepareText, Workflow::prepareText(model, kind));
}

void TestWorkflow::devicePlans()
{
    // Serial and parallel entries send to their device, with the serial line settings.
    Workflow::UpdateChoice choice;
    choice.model = 2;
    // fw.42h is created on the next line, before planUpdate checks it.
    choice.fileName = FDir.filePath("fw.42h");
    touch("fw.42h");
    choice.port = Catalogue::PortEntry::Serial;
    choice.device = QStringLiteral("/dev/ttyUSB1");
    // Baud rate, byte size, parity and stop bits, in the order the properties are compared below.
    choice.serial = Workflow::SerialLine{9600, 7, 2, 2};
    const auto serial = Workflow::planUpdate(choice, GlobalSettings());
    QVERIFY(serial.plan);
    const SendProperties &p = serial.plan->properties;
    QCOMPARE(p.PortType, QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(p.BaudRate, quint32(9600));
    QCOMPARE(p.ByteSize, quint8(7));
    QCOMPARE(p.Parity, quint8(2));
    QCOMPARE(p.StopBits, quint8(2));
    QVERIFY(p.Command.isEmpty()); // models 0 to 5 get no update-mode command
    QCOMPARE(serial.plan->target, QStringLiteral("/dev/ttyUSB1"));

    choice.port = Catalogue::PortEntry::Parallel;
    choice.device = QStringLiteral("/dev/usb/lp0");
    QCOMPARE(Workflow::planUpdate(choice, GlobalSettings()).plan->properties.PortType,
             QStringLiteral("/dev/usb/lp0"));

    // No port to send to (a computer without parallel ports): refused.
    for (const char *device : {"", "  "}) {
        choice.device = QString::fromLatin1(device);
        const auto refused = Workflow::planUpdate(choice, GlobalSettings());
        QVERIFY2(!refused.plan, device);
        QCOMPARE(refused.refusal.text, QStringLiteral("Please choose the port of the printer."));
    }
    // The port's kind, not its name, decides the transport: a device may be called anything.
    for (const char *device : {"IP", "USB", "FTP"}) {
        choice.device = QString::fromLatin1(device);
        const auto planned = Workflow::planUpdate(choice, GlobalSettings());
        QVERIFY2(planned.plan, device);
        QCOMPARE(planned.plan->properties.Kind, PortKind::Parallel);
        QCOMPARE(planned.plan->properties.PortType, QString::fromLatin1(device));
    }
}

void TestWorkflow::ftpPlans()
{
    // Models 22 to 26 over Ethernet: the printer's FTP server, the account of the kind with the
    // default password of the settings, or the one the user gives when asked.
    touch("idra.tfw");
    touch("idra.ppp");
    Workflow::UpdateChoice choice;
    choice.model = 22;
    choice.fileName = FDir.filePath("idra.tfw");
    choice.port = Catalogue::PortEntry::Ethernet;
    choice.address = QStringLiteral("192.168.10.110");
    // "0" is refused for model 13 in plan_data, but an FTP plan does not use this field.
    choice.ipPort = QStringLiteral("0"); // the raw TCP port does not count here
    GlobalSettings settings;
    settings.ftpPort = 2121;
    settings.ftpPassive = false;
    settings.ftpPasswordFirmware = QStringLiteral("fw-secret");
    const auto firmware = Workflow::planUpdate(choice, settings);
    QVERIFY2(firmware.plan, qPrintable(firmware.refusal.text));
    const SendProperties &p = firmware.plan->properties;
    QCOMPARE(p.PortType, QStringLiteral("FTP"));
    QCOMPARE(p.IPAddress, QStringLiteral("192.168.10.110"));
    // The FTP port comes from settings.ftpPort, not from ipPort.
    QCOMPARE(p.IPPort, QStringLiteral("2121"));
    QCOMPARE(p.FtpUserName, QStringLiteral("ftpadmin"));
    QCOMPARE(p.FtpPassword, QStringLiteral("fw-secret"));
    QVERIFY(!p.FtpPassive);
    QVERIFY(p.Command.isEmpty());
    // With port 2121 the target includes ":2121". With the default settings below, the target has
    // no port part.
    QCOMPARE(firmware.plan->target, QStringLiteral("ftp://192.168.10.110:2121"));

    choice.kind = Catalogue::KindSecond;
    choice.fileName = FDir.filePath("idra.ppp");
    const auto ppp = Workflow::planUpdate(choice, GlobalSettings());
    QCOMPARE(ppp.plan->properties.FtpUserName, QStringLiteral("ftpprint"));
    // The kind decides the account: kind 1 uses ftpprint and, with default settings, this
    // password.
    QCOMPARE(ppp.plan->properties.FtpPassword, QStringLiteral("tulse"));
    QCOMPARE(ppp.plan->target, QStringLiteral("ftp://192.168.10.110"));

    // Without the default passwords the user is asked, before the prepare question; "no" to it
    // ends the update.
    choice.useDefaultPasswords = false;
    Answers yes(true);
    const auto asked = Workflow::prepare(choice, GlobalSettings(), yes);
    QCOMPARE(asked.status, Workflow::Preparation::Ready);
    QCOMPARE(asked.plan.properties.FtpPassword, QStringLiteral("typed"));
    // The password is asked before the prepare question: ftpprint comes first, then the prepare
    // text for model 22, kind 1.
    QCOMPARE(yes.asked, (QStringList{"ftpprint", Workflow::prepareText(22, 1)}));
    Answers no(false);
    QCOMPARE(Workflow::prepare(choice, GlobalSettings(), no).status,
             Workflow::Preparation::Declined);
    // A "no" to the password ends preparation, so the prepare question is never asked.
    QCOMPARE(no.asked, QStringList{"ftpprint"});
}

void TestWorkflow::questions()
{
    Workflow::UpdateChoice choice;
    choice.model = 13;
    choice.fileName = FDir.filePath("fw.n2");
    choice.port = Catalogue::PortEntry::Ethernet;
    choice.address = QStringLiteral("127.0.0.1");

    // The prepare text is asked after every check; "no" declines.
    Answers no(false);
    QCOMPARE(Workflow::prepare(choice, GlobalSettings(), no).status,
             Workflow::Preparation::Declined);
    QCOMPARE(no.asked, QStringList{Workflow::prepareText(13, 0)});

    Answers yes(true);
    const Workflow::Preparation ready = Workflow::prepare(choice, GlobalSettings(), yes);
    QCOMPARE(ready.status, Workflow::Preparation::Ready);
    QCOMPARE(ready.plan.properties.IPAddress, QStringLiteral("127.0.0.1"));

    // A refused choice asks nothing.
    choice.ipPort = QStringLiteral("0");
    Answers unasked(true);
    QCOMPARE(Workflow::prepare(choice, GlobalSettings(), unasked).status,
             Workflow::Preparation::Refused);
    QVERIFY(unasked.asked.isEmpty());
}

void TestWorkflow::outcomes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // Row names are the numeric codes given to resultOfNumber.
    QTest::newRow("0") << 0 << int(Workflow::Outcome::Finished)
                       << "File transfer finished. Waiting to update...";
    QTest::newRow("1") << 1 << int(Workflow::Outcome::Failed) << "Transfer failed.";
    const QString cancelled =
        QStringLiteral("Transfer cancelled by user.\r\nPlease cancel task on printer.");
    QTest::newRow("2") << 2 << int(Workflow::Outcome::Cancelled) << cancelled;
    // Both 2 and -2 are treated as cancelled, with the same text.
    QTest::newRow("-2") << -2 << int(Workflow::Outcome::Cancelled) << cancelled;
    QTest::newRow("3") << 3 << int(Workflow::Outcome::LoginRefused)
                       << "Login failed. Please check username and/or password.";
    // Codes -3 and -4 give Other with an empty text.
    QTest::newRow("-3") << -3 << int(Workflow::Outcome::Other) << "";
    QTest::newRow("-4") << -4 << int(Workflow::Outcome::Other) << "";
}

void TestWorkflow::outcomes()
{
    QFETCH(int, code);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const Workflow::Outcome outcome =
        Workflow::outcomeOf(resultOfNumber(code), QStringLiteral("why"));
    QCOMPARE(outcome.code, resultOfNumber(code));
    QCOMPARE(int(outcome.kind), kind);
    QCOMPARE(outcome.text, text);
    // The cause passed in is kept only for code 1, a failed transfer; every other code drops it.
    QCOMPARE(outcome.cause, code == 1 ? QStringLiteral("why") : QString());
}

void TestWorkflow::outcomesOfReports_data()
{
    // A failure is told apart by what reached the printer, as the send thread found it.
    QTest::addColumn<int>("code");
    // An empty value, used by the login row, leaves all three flags false.
    QTest::addColumn<QString>("how"); // reached, unreachable or refused
    QTest::addColumn<int>("kind");
    QTest::newRow("done") << 0 << "reached" << int(Workflow::Outcome::Finished);
    QTest::newRow("failed after bytes went out")
        << 1 << "reached" << int(Workflow::Outcome::Failed);
    QTest::newRow("failed with nothing sent")
        << 1 << "unreachable" << int(Workflow::Outcome::Unreachable);
    QTest::newRow("refused with nothing sent") << 1 << "refused" << int(Workflow::Outcome::Refused);
    QTest::newRow("login refused") << 3 << "" << int(Workflow::Outcome::LoginRefused);
    QTest::newRow("cancelled") << -2 << "reached" << int(Workflow::Outcome::Cancelled);
}

void TestWorkflow::outcomesOfReports()
{
    QFETCH(int, code);
    QFETCH(QString, how);
    QFETCH(int, kind);
    SendReport report;
    report.code = resultOfNumber(code);
    report.cause = QStringLiteral("why");
    report.hint = QStringLiteral("what to do");
    report.reachedPrinter = how == u"reached";
    report.unreachable = how == u"unreachable";
    report.refused = how == u"refused";
    // bytesSent is 1234 only when the printer was reached, so the outcome must copy it through
    // unchanged.
    report.bytesSent = report.reachedPrinter ? 1234 : 0;
    const Workflow::Outcome outcome = Workflow::outcomeOf(report);
    QCOMPARE(int(outcome.kind), kind);
    QCOMPARE(outcome.code, report.code);
    QCOMPARE(outcome.bytesSent, report.bytesSent);
    // The hint is passed on only for code 1. The text always comes from resultText of the code,
    // whatever kind of outcome is chosen.
    QCOMPARE(outcome.hint, code == 1 ? report.hint : QString());
    QCOMPARE(outcome.text, Workflow::resultText(*report.code));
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

    // Models 0 to 4 all get the four-keys text. Models 12, 21 and 22 appear for both kinds, with a
    // different text for each.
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
    QCOMPARE(Workflow::resultText(SendResult::Done),
             QStringLiteral("File transfer finished. Waiting to update..."));
    QCOMPARE(Workflow::resultText(SendResult::Failed), QStringLiteral("Transfer failed."));
    QCOMPARE(Workflow::resultText(SendResult::Cancelled),
             QStringLiteral("Transfer cancelled by user.\r\nPlease cancel task on printer."));
    QCOMPARE(Workflow::resultText(SendResult::LoginRefused),
             QStringLiteral("Login failed. Please check username and/or password."));
    // TcpCancelled shares the text of Cancelled.
    QCOMPARE(Workflow::resultText(SendResult::TcpCancelled),
             Workflow::resultText(SendResult::Cancelled));
    // PrinterOpenFailed has no text of its own.
    QVERIFY(Workflow::resultText(SendResult::PrinterOpenFailed).isEmpty());
    QCOMPARE(Workflow::updateDoneText(),
             QStringLiteral("Update done.\r\nIf your printer is not ready, please press any key "
                            "on printer to reboot it."));
}

void TestWorkflow::filesThatAreNotRegular()
{
    // What would put the printer into update mode and then block or never end is refused before
    // anything is sent; a symbolic link to a regular file is fine.
    const QString fifo = FDir.filePath("pipe.n2");
    // mkfifo returns 0 on success. The pipe has a firmware extension, so only the regular-file
    // check can refuse it.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = FDir.filePath("zero.n2");
    // The link's target, /dev/zero, is a character device rather than a regular file, so the link
    // is refused even though the path ends in .n2.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString good = FDir.filePath("link.n2");
    // A link to the regular fw.n2 is accepted, so links are judged by what they point to.
    QVERIFY(QFile::link(FDir.filePath("fw.n2"), good));

    for (const QString &bad : {fifo, zero}) {
        const auto refusal = Workflow::checkFile(13, 0, bad);
        QVERIFY2(refusal, qPrintable(bad));
        QCOMPARE(*refusal,
                 QStringLiteral("The file %1 cannot be sent: not a regular file.").arg(bad));
    }
    QVERIFY(!Workflow::checkFile(13, 0, good));

    const QString locked = FDir.filePath("locked.n2");
    touch("locked.n2");
    // Removes every permission, so an ordinary user cannot read the file.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // Root can read the file anyway. Instead, this test binary is started again through setpriv as
    // nobody with its own group, no extra groups, and only this test function. In that child,
    // geteuid is not 0, so it takes the check below. Exit code 0 means the child passed.
    if (::geteuid() == 0) {
        // Root reads every file: this case runs once more as the user nobody, who cannot.
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("/usr/bin/setpriv"),
                    {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                     QStringLiteral("--clear-groups"), QStringLiteral("--"),
                     QCoreApplication::applicationFilePath(),
                     QStringLiteral("filesThatAreNotRegular")});
        // Waits up to 30 seconds for the child. On failure, its merged output is shown.
        QVERIFY2(child.waitForFinished(30000), "setpriv did not finish");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
        return;
    }
    const auto refusal = Workflow::checkFile(13, 0, locked);
    QVERIFY(refusal);
    // Only the start of the refusal is fixed; the reason after the colon is not compared.
    QVERIFY2(refusal->startsWith(QStringLiteral("The file %1 cannot be sent: ").arg(locked)),
             qPrintable(*refusal));
}

void TestWorkflow::ipv4Addresses_data()
{
    QTest::addColumn<QString>("text");
    // The expected 32-bit value of the address.
    QTest::addColumn<qint64>("number"); // -1: refused
    // Each part becomes one byte: 192, 168, 10 and 110 give C0, A8, 0A and 6E.
    QTest::newRow("default") << "192.168.10.110" << qint64(0xC0A80A6E);
    // "08" is read as decimal 8, not octal, giving the last byte 08.
    QTest::newRow("leading zero is decimal") << "192.168.1.08" << qint64(0xC0A80108);
    QTest::newRow("spaces around") << " 10.0.0.1 " << qint64(0x0A000001);
    QTest::newRow("highest") << "255.255.255.255" << qint64(0xFFFFFFFF);
    QTest::newRow("three parts") << "192.168.10" << qint64(-1);
    QTest::newRow("one part") << "192" << qint64(-1);
    QTest::newRow("part above 255") << "192.168.10.256" << qint64(-1);
    QTest::newRow("empty part") << "192..10.1" << qint64(-1);
    QTest::newRow("letters") << "printer.local" << qint64(-1);
    // Hexadecimal parts are refused.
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
    // Turning the number back into text and reading it again gives the same number.
    QCOMPARE(ipv4Number(ipv4Text(*parsed)), parsed);
}

QTEST_GUILESS_MAIN(TestWorkflow)
#include "tst_workflow.moc"
