// quorvane-cli as a script runs it: a real process, a real listener on loopback.

#include "fixtures/printeremulator.h"
#include "testfiles.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <csignal>
#include <sys/stat.h>

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void models();
    void sendOverRawTcp();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void transferFailed();
    void interruptCancels();
    void earlyInterruptsCancel();
    void terminateTakesTheCancelPath();
    void filesThatCannotBeSent_data();
    void filesThatCannotBeSent();
    void settingsFileThatCannotBeUsed_data();
    void settingsFileThatCannotBeUsed();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    QProcess *start(const QStringList &arguments);
    struct Run
    {
        int exitCode;
        QString out;
        QString err;
    };
    Run run(const QStringList &arguments);

    QString FCli;
    QTemporaryDir FDir;
    QString FSettings;
};

void TestCli::initTestCase()
{
    FCli = qEnvironmentVariable("QUORVANE_CLI");
    QVERIFY2(QFileInfo::exists(FCli), "QUORVANE_CLI must name the built quorvane-cli");
    FSettings = writeFile("settings.ini", "[Global]\nEsctTimeOut=100\n");
}

QString TestCli::writeFile(const QString &name, const QByteArray &bytes)
{
    return writeTestFile(FDir.filePath(name), bytes);
}

QProcess *TestCli::start(const QStringList &arguments)
{
    auto *process = new QProcess(this);
    process->start(FCli, QStringList{"--settings", FSettings} + arguments);
    return process;
}

TestCli::Run TestCli::run(const QStringList &arguments)
{
    QProcess *process = start(arguments);
    if (!process->waitForFinished(30000))
        qFatal("quorvane-cli did not finish");
    Run r{process->exitCode(), QString::fromUtf8(process->readAllStandardOutput()),
          QString::fromUtf8(process->readAllStandardError())};
    delete process;
    return r;
}

void TestCli::models()
{
    const Run r = run({"models"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 30);
    QCOMPARE(lines.at(13), QStringLiteral("13\tK4+, K4.3+, K4+M, K4+T\tFirmware,PPP\t"
                                          "serial,parallel,usb,ethernet\t.n2"));
    QCOMPARE(lines.at(26), QStringLiteral("26\tMERV\tFirmware\tethernet(ftp)\t.gz"));
    QCOMPARE(lines.at(29).section('\t', -1), QStringLiteral(".tfw"));
}

void TestCli::sendOverRawTcp()
{
    PrinterEmulator printer;
    const QByteArray firmware(10000, 'F');
    const QString file = writeFile("fw.n2", firmware);
    const Run r = run({"send", "--model", "13", "--file", file, "--ethernet", "127.0.0.1",
                       "--ip-port", QString::number(printer.port()), "--no-wait"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.contains("File transfer finished. Waiting to update..."));
    QVERIFY(printer.waitForClosedConnections(2, 5000));
    const auto connections = printer.connections();
    QCOMPARE(connections.size(), 2);
    QCOMPARE(connections.at(0).data, QByteArray("\x1b\x74q17;6914\r\n"));
    QCOMPARE(connections.at(1).data, firmware);

    // By display name, a model without the command: one connection.
    PrinterEmulator second;
    const QString kx = writeFile("fw.kx", QByteArray(5000, 'K'));
    const Run byName = run({"send", "--model", "K3-2", "--file", kx, "--ethernet", "127.0.0.1",
                            "--ip-port", QString::number(second.port()), "--no-wait"});
    QCOMPARE(byName.exitCode, 0);
    QVERIFY(second.waitForClosedConnections(1, 5000));
    QCOMPARE(second.connections().size(), 1);
    QCOMPARE(second.connections().at(0).data.size(), 5000);
}

void TestCli::refusedBeforeSending_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QStringList eth{"--ethernet", "127.0.0.1", "--ip-port", "9"};
    QTest::newRow("wrong extension")
        << (QStringList{"send", "--model", "13", "--file", "@fw.bin"} + eth) << 4
        << "The file fw.bin is not a valid firmware file for this printer !";
    QTest::newRow("file not found")
        << (QStringList{"send", "--model", "13", "--file", "@absent.n2"} + eth) << 4
        << "File not found @absent.n2";
    QTest::newRow("port not offered")
        << (QStringList{"send", "--model", "0", "--file", "@fw.32h"} + eth) << 4
        << "cannot be updated over the port Ethernet";
    QTest::newRow("no second kind")
        << (QStringList{"send", "--model", "23", "--kind", "second", "--file", "@fw.tfw"} + eth)
        << 4 << "has no second update kind";
    QTest::newRow("serial not yet")
        << QStringList{"send", "--model", "13", "--file", "@fw.n2", "--serial", "/dev/null"} << 64
        << "not available yet";
    QTest::newRow("ftp model not yet")
        << (QStringList{"send", "--model", "26", "--file", "@fw.gz"} + eth) << 64
        << "not available yet";
    QTest::newRow("no port") << QStringList{"send", "--model", "13", "--file", "@fw.n2"} << 64
                             << "send needs a port";
    QTest::newRow("two ports")
        << (QStringList{"send", "--model", "13", "--file", "@fw.n2", "--usb"} + eth) << 64
        << "exactly one port";
    QTest::newRow("unknown model")
        << (QStringList{"send", "--model", "Corvin", "--file", "@fw.n2"} + eth) << 64
        << "Unknown printer model";
    QTest::newRow("bad address") << QStringList{"send",   "--model",    "13",     "--file",
                                                "@fw.n2", "--ethernet", "printer"}
                                 << 64 << "is not a valid IP address";
    QTest::newRow("bad ip port") << QStringList{"send",      "--model",   "13",
                                                "--file",    "@fw.n2",    "--ethernet",
                                                "127.0.0.1", "--ip-port", "70000"}
                                 << 64 << "1 to 65535";
    QTest::newRow("no command") << QStringList{} << 64 << "no command given";
    QTest::newRow("unknown option") << QStringList{"models", "--fast"} << 64 << "unknown option";
}

void TestCli::refusedBeforeSending()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    for (const char *name : {"fw.bin", "fw.32h", "fw.tfw", "fw.n2", "fw.gz"})
        writeFile(QString::fromLatin1(name), "x");
    for (QString &argument : arguments)
        if (argument.startsWith('@'))
            argument = FDir.filePath(argument.mid(1));
    message.replace('@', FDir.path() + '/');

    const Run r = run(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

void TestCli::transferFailed()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    const QString file = writeFile("fw.kx", QByteArray(100, 'x'));
    const Run r = run({"send", "--model", "5", "--file", file, "--ethernet", "127.0.0.1",
                       "--ip-port", QString::number(closedPort), "--no-wait"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.contains("Transfer failed."));
}

void TestCli::interruptCancels()
{
    PrinterEmulator printer;
    printer.setReading(false);
    const QString file = writeFile("big.kx", QByteArray(32 * 1024 * 1024, 'B'));
    QProcess *process = start({"send", "--model", "5", "--file", file, "--ethernet", "127.0.0.1",
                               "--ip-port", QString::number(printer.port())});
    QVERIFY(printer.waitForConnections(1, 10000));
    QTest::qWait(300);
    ::kill(pid_t(process->processId()), SIGINT);
    QVERIFY(process->waitForFinished(10000));
    QCOMPARE(process->exitCode(), 2);
    QVERIFY(QString::fromUtf8(process->readAllStandardOutput()).contains("Transfer cancelled"));
}

void TestCli::earlyInterruptsCancel()
{
    // Ctrl+C at any moment of the first 80 ms, over and over: before the program listens for it
    // the program simply ends by it, with nothing sent; afterwards every run ends as cancelled,
    // with its text, and no connection is made after the interrupt.
    PrinterEmulator printer;
    printer.setReading(false);
    const QString file = writeFile("big.kx", QByteArray(8 * 1024 * 1024, 'B'));
    int cancelled = 0;
    for (int run = 0; run < 30; ++run) {
        const int before = printer.connections().size();
        QProcess *process = start({"send", "--model", "7", "--file", file, "--ethernet",
                                   "127.0.0.1", "--ip-port", QString::number(printer.port())});
        QVERIFY(process->waitForStarted(5000));
        QThread::msleep(15 + (run * 65) / 30); // 15 to 80 ms
        ::kill(pid_t(process->processId()), SIGINT);
        const qint64 signalledAt = printer.nowMs();
        QVERIFY2(process->waitForFinished(10000), "the interrupt did not end the program");
        const QString out = QString::fromUtf8(process->readAllStandardOutput());
        if (process->exitStatus() == QProcess::CrashExit) {
            QCOMPARE(process->exitCode(), SIGINT); // ended by the signal itself
            QCOMPARE(printer.connections().size(), before);
        } else {
            QVERIFY2(process->exitCode() == 2,
                     qPrintable(QStringLiteral("run %1: exit %2: %3")
                                    .arg(run)
                                    .arg(process->exitCode())
                                    .arg(out)));
            QVERIFY2(out.contains("Transfer cancelled"), qPrintable(out));
            ++cancelled;
        }
        const auto connections = printer.connections();
        for (qsizetype i = before; i < connections.size(); ++i)
            QVERIFY2(connections.at(i).acceptedAtMs <= signalledAt + 5,
                     qPrintable(QStringLiteral("run %1: a connection %2 ms after the interrupt")
                                    .arg(run)
                                    .arg(connections.at(i).acceptedAtMs - signalledAt)));
        delete process;
    }
    QVERIFY(cancelled > 0);
}

void TestCli::terminateTakesTheCancelPath()
{
    PrinterEmulator printer;
    printer.setReading(false);
    const QString file = writeFile("big.kx", QByteArray(32 * 1024 * 1024, 'T'));
    QProcess *process = start({"send", "--model", "5", "--file", file, "--ethernet", "127.0.0.1",
                               "--ip-port", QString::number(printer.port())});
    QVERIFY(printer.waitForConnections(1, 10000));
    QTest::qWait(200);
    ::kill(pid_t(process->processId()), SIGTERM);
    QVERIFY(process->waitForFinished(10000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 2);
    QVERIFY(QString::fromUtf8(process->readAllStandardOutput()).contains("Transfer cancelled"));
    // The connection was broken off, not left open or closed as if the file were complete.
    printer.setReading(true);
    QVERIFY(printer.waitForClosedConnections(1, 5000));
    const auto connection = printer.connections().at(0);
    QVERIFY(connection.data.size() < 32 * 1024 * 1024);
    QCOMPARE(printer.connections().size(), 1);
}

void TestCli::filesThatCannotBeSent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a device") << "device";
    QTest::newRow("a folder") << "folder";
}

void TestCli::filesThatCannotBeSent()
{
    // Refused before anything is sent (the update-mode command included), and at once: a FIFO
    // must not block the program.
    QFETCH(QString, kind);
    PrinterEmulator printer;
    const QString name = FDir.filePath(kind + QStringLiteral(".n2"));
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else if (kind == u"device")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    else
        QVERIFY(QDir().mkpath(name));
    QElapsedTimer timer;
    timer.start();
    const Run r = run({"send", "--model", "13", "--file", name, "--ethernet", "127.0.0.1",
                       "--ip-port", QString::number(printer.port()), "--no-wait"});
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(r.exitCode, 4);
    QVERIFY2(r.err.contains(kind == u"folder" ? QStringLiteral("File not found")
                                              : QStringLiteral("not a regular file")),
             qPrintable(r.err));
    QTest::qWait(100);
    QCOMPARE(printer.connections().size(), 0);
}

void TestCli::settingsFileThatCannotBeUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing"
                             << "does not exist";
    QTest::newRow("a FIFO") << "fifo"
                            << "not a regular file";
    QTest::newRow("/dev/zero") << "zero"
                               << "not a regular file";
    QTest::newRow("too large") << "large"
                               << "larger than a settings file can be";
}

void TestCli::settingsFileThatCannotBeUsed()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QString name = FDir.filePath(QStringLiteral("settings-") + kind);
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else if (kind == u"zero")
        name = QStringLiteral("/dev/zero");
    else if (kind == u"large")
        writeFile(QFileInfo(name).fileName(), QByteArray(3 * 1024 * 1024, '\n'));
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(FCli, {"--settings", name, "models"});
    QVERIFY(process.waitForFinished(5000));
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(process.exitCode(), 64);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(message) && err.contains(name), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
