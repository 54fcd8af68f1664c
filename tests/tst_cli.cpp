// quorvane-cli as scripts and admins run it: a real process, real listeners on loopback, and
// terminals where a user would have one.

#include "fixtures/cupsserver.h"
#include "fixtures/ftpserver.h"
#include "fixtures/fulllistener.h"
#include "fixtures/httpserver.h"
#include "fixtures/printeremulator.h"
#include "fixtures/ptypair.h"
#include "fixtures/terminalrun.h"
#include "testfiles.h"
#include "translation/tr.h"
#include "translation/translation.h"
#include "version.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the built quorvane-cli as a child process and checks its exit status, what it writes to
// stdout and stderr, and what reaches printer, FTP, spooler and web server fixtures listening on
// loopback. Each slot builds its own fixtures, writes inputs into the shared folder FDir through
// writeFile, and mostly starts the program through run, which puts --settings with the file
// written by initTestCase in front of the arguments. Tests that need a terminal, or a signal at a
// chosen moment, use TerminalRun, whose callbacks get the process id and send kill from inside the
// run. Data-driven slots pair a _data function of rows with a body that fetches the columns and
// compares exit codes, text fragments and, where asked, the JSON object on stdout. closedPort
// returns a loopback port the system just handed out; its listener is gone once the function
// returns, so a connection to it is expected to be refused.
QString closedPort()
{
    QTcpServer probe; // a port that was free a moment ago and has no listener now
    // Port 0 asks the system for any free port. The listener is closed when probe is destroyed on
    // return, which is what leaves the number without a listener. If no port can be had, qFatal
    // ends the whole test binary rather than one slot.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("cannot find a free port");
    return QString::number(probe.serverPort());
}

} // namespace

// Qt Test calls the private slots in declaration order, and a slot with a matching _data function
// once per row. The helpers and the three fields are shared by every slot, so a file written
// through writeFile in one slot stays visible to later ones.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void models();
    void sendOverRawTcp();
    void sendOverASerialPort();
    void sendOverFtp();
    void sendOverUsb();
    void outcomes_data();
    void outcomes();
    void cancelStopsTheBytes();
    void parsing_data();
    void parsing();
    void verboseSteps();
    void endsBySignal_data();
    void endsBySignal();
    void earlyInterrupts();
    void ignoredSignalStaysIgnored();
    void shellLoopStopsAtCtrlC();
    void ctrlCAtThePasswordPrompt();
    void streams_data();
    void streams();
    void confirmation_data();
    void confirmation();
    void json_data();
    void json();
    void filesThatCannotBeSent_data();
    void filesThatCannotBeSent();
    void settingsFileThatCannotBeUsed_data();
    void settingsFileThatCannotBeUsed();
    void manualAndCompletionFromTheOptionTables();
    void firmwareList();
    void checkUpdate_data();
    void checkUpdate();
    void hostileServers_data();
    void hostileServers();
    void downloadTargets_data();
    void downloadTargets();
    void serverTextOnTheTerminal();
    void ctrlCDuringADownload();
    void languageOfTheMessages_data();
    void languageOfTheMessages();
    void helpAndUsageErrorsInTheUserLanguage();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    QStringList withFiles(QStringList arguments) const;
    // Result of one finished run of the program, filled in by run after the process has ended.
    struct Run
    {
        // -1 when the process did not exit normally, for example when it died by a signal;
        // otherwise the status it returned.
        int exitCode;
        // The whole of stdout, decoded as UTF-8 once the process has finished.
        QString out;
        QString err;
    };
    Run run(const QStringList &arguments);

    // Path of the program under test, read from QUORVANE_CLI in initTestCase.
    QString FCli;
    // Folder for the test inputs; writeFile and withFiles resolve names inside it, and
    // QTemporaryDir removes it with the test object.
    QTemporaryDir FDir;
    // Settings file that run and most direct starts pass with --settings; its EsctTimeOut of 100
    // is the 100 ms pause that verboseSteps expects.
    QString FSettings;
};

void TestCli::initTestCase()
{
    // initTestCase runs before every other slot, so a missing or wrong path stops the suite here
    // instead of failing each test with a start error.
    FCli = qEnvironmentVariable("QUORVANE_CLI");
    QVERIFY2(QFileInfo::exists(FCli), "QUORVANE_CLI must name the built quorvane-cli");
    // The maker's server of these tests is nowhere: a port of loopback that nothing listens on.
    FSettings =
        writeFile("settings.ini", "[Global]\nEsctTimeOut=100\nWebServer=http://127.0.0.1:9\n");
    // Each file holds one byte, so they pass the empty-file check, and the confirmation question
    // reports 1 byte; tests name them as @fw.n2 and so on through withFiles.
    for (const char *name : {"fw.bin", "fw.32h", "fw.tfw", "fw.n2", "fw.gz", "fw.ppp"})
        writeFile(QString::fromLatin1(name), "x");
    // empty.n2 serves both as an empty firmware file and as a password file whose first line is
    // empty.
    writeFile("empty.n2", QByteArray());
}

QString TestCli::writeFile(const QString &name, const QByteArray &bytes)
{
    // Returns the full path, which callers pass to the program or compare with the file field of
    // its JSON output.
    return writeTestFile(FDir.filePath(name), bytes);
}

QStringList TestCli::withFiles(QStringList arguments) const
{
    // "@name" stands for a file of the test's folder.
    for (QString &argument : arguments) {
        // An argument starting with @ becomes a path in FDir, and an =@ inside one becomes = plus
        // the folder and a slash, so --file=@fw.n2 turns into --file=<FDir>/fw.n2; the list is
        // taken by value and only the copy changes.
        if (argument.startsWith('@'))
            argument = FDir.filePath(argument.mid(1));
        else if (argument.contains(QStringLiteral("=@")))
            argument.replace(QStringLiteral("=@"), '=' + FDir.path() + '/');
    }
    return arguments;
}

TestCli::Run TestCli::run(const QStringList &arguments)
{
    QProcess process;
    // --settings goes before the given arguments, so program options such as -o or --server that a
    // test passes still come ahead of its command.
    process.start(FCli, QStringList{"--settings", FSettings} + arguments);
    // A run that hangs for 30 s aborts the whole binary through qFatal; stdout and stderr are read
    // only after the end, so nothing is lost to an early read.
    if (!process.waitForFinished(30000))
        qFatal("quorvane-cli did not finish");
    // A crash exit includes an end by a signal; mapping it to -1 keeps it apart from every real
    // exit status.
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAllStandardOutput()),
               QString::fromUtf8(process.readAllStandardError())};
}

void TestCli::models()
{
    // models prints one tab-separated line per model: number, names, update kinds, ports and file
    // extension.
    const Run r = run({"models"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    // SkipEmptyParts drops the empty part after the last newline, leaving 30 lines for the models
    // 0 to 29, so index 13 is the line of model 13.
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 30);
    QCOMPARE(lines.at(13), QStringLiteral("13\tK4+, K4.3+, K4+M, K4+T\tFirmware,PPP\t"
                                          "serial,parallel,usb,ethernet\t.n2"));
    QCOMPARE(lines.at(26), QStringLiteral("26\tMERV\tFirmware\tethernet(ftp)\t.gz"));
    // Only the last column of the final line, its extension, is compared.
    QCOMPARE(lines.at(29).section('\t', -1), QStringLiteral(".tfw"));

    // The FTP and spooler libraries are loaded when a transfer needs them, not at the start: as
    // the system's loader tells what it loads.
    QProcess traced;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LD_DEBUG=files makes the glibc dynamic loader report each shared library it opens on stderr,
    // so the trace shows what a plain models run loads.
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    traced.setProcessEnvironment(environment);
    traced.start(FCli, {"--settings", FSettings, "models"});
    QVERIFY(traced.waitForFinished(30000));
    const QString loaded = QString::fromUtf8(traced.readAllStandardError());
    // Qt Core must show up, or no trace was produced at all and the two absence checks below would
    // pass without proving anything.
    QVERIFY2(loaded.contains(QStringLiteral("libQt6Core.so")), qPrintable(loaded.left(2000)));
    QVERIFY(!loaded.contains(QStringLiteral("libcurl.so")));
    QVERIFY(!loaded.contains(QStringLiteral("libcups.so")));
}

void TestCli::sendOverRawTcp()
{
    PrinterEmulator printer;
    // Ten thousand bytes; the second connection must carry exactly these, no more and no less.
    const QByteArray firmware(10000, 'F');
    const QString file = writeFile("fw10k.n2", firmware);
    const Run r = run({"send", "--model", "K4+T", "--file", file, "--ethernet",
                       "127.0.0.1:" + QString::number(printer.port()), "--no-wait"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.isEmpty()); // data only, and there is none
    // --no-wait: said so, and no word of a wait.
    QVERIFY2(r.err.contains("File transfer finished; the install wait was skipped."),
             qPrintable(r.err));
    QVERIFY(!r.err.contains("Waiting to update"));
    // The prompt to prepare the printer is printed even when --no-wait skips the install wait.
    QVERIFY(r.err.contains("Prepare the printer to update the firmware"));
    // A model with an update-mode command makes two connections: the first carries only the
    // command bytes, the second the file.
    QVERIFY(printer.waitForClosedConnections(2, 5000));
    const auto connections = printer.connections();
    QCOMPARE(connections.size(), 2);
    QCOMPARE(connections.at(0).data, QByteArray("\x1b\x74q17;6914\r\n"));
    QCOMPARE(connections.at(1).data, firmware);

    // Quiet: errors only, and there are none.
    PrinterEmulator quietPrinter;
    // -q is a program option and goes before the command; model 13 is the number of the K4+ family
    // that the first run named as K4+T.
    const Run quiet = run({"-q", "send", "--model", "13", "--file", file, "--ethernet",
                           "127.0.0.1:" + QString::number(quietPrinter.port()), "--no-wait"});
    QCOMPARE(quiet.exitCode, 0);
    // With -q nothing at all reaches stderr on success, not even the prepare text the first run
    // printed.
    QVERIFY2(quiet.err.isEmpty(), qPrintable(quiet.err));
    QVERIFY(quietPrinter.waitForClosedConnections(2, 5000));
    QCOMPARE(quietPrinter.connections().at(1).data, firmware);

    // By host name, with the port apart, a model without the command: one connection.
    PrinterEmulator second;
    const QString kx = writeFile("fw5k.kx", QByteArray(5000, 'K'));
    // localhost is resolved as a host name and --ip-port gives the port apart; model k3-2 sends
    // the file alone, so one connection carries all 5000 bytes.
    const Run byName = run({"send", "--model", "k3-2", "--file", kx, "--ethernet", "localhost",
                            "--ip-port=" + QString::number(second.port()), "--no-wait"});
    QVERIFY2(byName.exitCode == 0, qPrintable(byName.err));
    QVERIFY(second.waitForClosedConnections(1, 5000));
    QCOMPARE(second.connections().size(), 1);
    QCOMPARE(second.connections().at(0).data.size(), 5000);
}

void TestCli::sendOverASerialPort()
{
    // --serial with line settings, through a pseudo-terminal (it keeps no parity: none here).
    PtyPair pty;
    // The file ends in a newline and a carriage return, so the byte-for-byte comparison would
    // catch any line-ending translation on the way through the pty.
    const QByteArray firmware = QByteArray(20000, 'C') + QByteArray("\n\r");
    const QString file = writeFile("serial.n2", firmware);
    const Run r =
        run({"send", "--model", "13", "--file", file, "--serial", pty.path(), "--baud", "9600",
             "--data-bits=8", "--stop-bits", "2", "--parity", "none", "--no-wait"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // 10 is the length of the update-mode command, which goes through the same device ahead of the
    // file.
    QVERIFY(pty.waitForBytes(10 + firmware.size(), 5000));
    QCOMPARE(pty.received(), QByteArray("q17;6914\r\n") + firmware);

    // A setting the port refuses: nothing goes out (safe to retry), and the error names the
    // device and the setting.
    PtyPair second;
    const Run refused = run({"send", "--model", "13", "--file", file, "--serial", second.path(),
                             "--parity", "even", "--no-wait"});
    // Exit 7 is the status for nothing sent, the same status outcomes expects for targets that
    // could not be used.
    QCOMPARE(refused.exitCode, 7);
    QVERIFY2(refused.err.contains(QStringLiteral("error: %1: ").arg(second.path())) &&
                 refused.err.contains(QStringLiteral("the port refused")),
             qPrintable(refused.err));
    // The short wait gives any stray byte time to reach the other end before the emptiness check.
    QTest::qWait(100);
    QVERIFY(second.received().isEmpty());
}

void TestCli::sendOverFtp()
{
    FtpServer server;
    const QByteArray firmware(300000, 'T');
    const QString file = writeFile("pelvo.tfw", firmware);
    // base holds everything but the target, so each run below adds its own --ethernet form.
    const QStringList base{"send", "--model", "PELVO 4", "--file", file, "--no-wait"};
    // The port with the address is the port of the FTP server.
    const QStringList send =
        base + QStringList{"--ethernet", "127.0.0.1:" + QString::number(server.port())};

    // The default password of the settings, the port from the settings.
    Run r = run(QStringList{"-o", "Global.FTPPort=" + QString::number(server.port())} + base +
                QStringList{"--ethernet", "127.0.0.1"});
    // With no port in --ethernet, the Global.FTPPort set by -o decides where to connect, and the
    // settings' default password is enough to log in.
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The file is stored on the server under its own base name.
    QCOMPARE(server.stored("pelvo.tfw"), firmware);
    QVERIFY(r.err.contains("File transfer finished; the install wait was skipped."));

    // A wrong password from a file wins over a right one in the environment: exit 3 with the
    // program's text, the password nowhere.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // quoll is the password the later runs succeed with; here the password file is given too and
    // its first line is used instead.
    environment.insert("QUORVANE_FTP_PASSWORD", "quoll");
    // Two lines, so the test can also see that the second line never leaks to either stream.
    const QString wrong = writeFile("password.txt", "sesame\nsecond line\n");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(FCli, QStringList{"--settings", FSettings} + send +
                            QStringList{"--ftp-password-file", wrong, "--json"});
    QVERIFY(process.waitForFinished(20000));
    // Exit 3 marks the failed login; with --json the same code appears in the object on stdout.
    QCOMPARE(process.exitCode(), 3);
    const QByteArray err = process.readAllStandardError();
    const QByteArray out = process.readAllStandardOutput();
    QVERIFY2(err.contains("Login failed. Please check username and/or password."), err);
    QVERIFY2(out.contains("\"exitCode\": 3"), out);
    QVERIFY(!err.contains("sesame") && !out.contains("sesame"));
    QVERIFY(!err.contains("second line") && !out.contains("second line"));

    // From the environment, and actively.
    process.start(FCli, QStringList{"--settings", FSettings} + send + QStringList{"--ftp-active"});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    // commands() holds every command the server saw across all runs so far, so any EPRT or PORT
    // shows that a run asked for an active data connection.
    const QStringList commands = server.commands();
    QVERIFY(std::any_of(commands.begin(), commands.end(), [](const QString &c) {
        return c.startsWith("EPRT") || c.startsWith("PORT");
    }));

    // From stdin.
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // The environment was reset first, so stdin is the only source of the password; - as the file
    // name means stdin.
    process.start(FCli, QStringList{"--settings", FSettings} + send +
                            QStringList{"--ftp-password-file", "-"});
    process.write("quoll\n");
    // Closing the write channel gives end of file, so reading the password line cannot wait for
    // more input.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    // Three STOR commands: the first, the active and the stdin runs; the failed login stored
    // nothing.
    QCOMPARE(server.commands().count("STOR pelvo.tfw"), 3);
}

void TestCli::sendOverUsb()
{
    CupsServer cups;
    // The fixture runs its own spooler; without it none of the checks below can run.
    QVERIFY2(cups.isRunning(), qPrintable(cups.errorString()));
    PrinterEmulator printer;
    // A queue named Socket whose device URI points at the printer emulator, so a job printed there
    // arrives as a TCP connection to it.
    QVERIFY(cups.addPrinter("Socket", "Maker ZEB6",
                            QStringLiteral("socket://127.0.0.1:%1").arg(printer.port())));
    const QByteArray firmware(120000, 'Z');
    const QString file = writeFile("zeb.n2", firmware);
    const QStringList send{"send", "--model", "19", "--file", file, "--usb", "--no-wait"};

    // A printer named: taken whatever its port; command and file as one job.
    Run r = run(send + QStringList{"--printer", "Socket"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(printer.waitForClosedConnections(1, 20000));
    // One connection with the command and the file back to back shows that both went out as a
    // single job.
    QCOMPARE(printer.connections().first().data, QByteArray("q17;6914\r\n") + firmware);

    // Found by the model: two USB printers are listed with port and state, and none is taken.
    const QString hold = "job-hold-until-default=indefinite";
    // These queues hold their jobs indefinitely, so a job sent to them would stay queued and show
    // up in jobs().
    QVERIFY(cups.addPrinter("ZEB6_Bench", "Maker ZEB6", "usb://Maker/ZEB6?serial=1", {hold}));
    QVERIFY(cups.addPrinter("ZEB6_Shelf", "Maker ZEB6", "usb://Maker/ZEB6?serial=2", {hold}));
    // cupsdisable pauses ZEB6_Shelf, which the listing below then shows as paused.
    QVERIFY(cups.admin("cupsdisable", {"ZEB6_Shelf"}));
    r = run(send);
    // Exit 4: the choice is left to the user, with one tab-separated line per USB printer giving
    // name, device URI and state.
    QCOMPARE(r.exitCode, 4);
    QVERIFY2(r.err.contains("More than one USB printer has been detected.") &&
                 r.err.contains("ZEB6_Bench\tusb://Maker/ZEB6?serial=1\tready\n") &&
                 r.err.contains("ZEB6_Shelf\tusb://Maker/ZEB6?serial=2\tpaused\n") &&
                 r.err.contains("--printer NAME"),
             qPrintable(r.err));
    QVERIFY(cups.jobs("ZEB6_Bench").isEmpty() && cups.jobs("ZEB6_Shelf").isEmpty());

    // A paused printer: 4 with the program's text; the dry run looks the printer up too.
    r = run(send + QStringList{"--printer", "ZEB6_Shelf"});
    QCOMPARE(r.exitCode, 4);
    QVERIFY2(r.err.contains("currently paused"), qPrintable(r.err));
    // -n is the dry run; it still asks the spooler, so the paused printer is refused with the same
    // 4 while the ready one passes and prints its target.
    r = run(send + QStringList{"--printer", "ZEB6_Shelf", "-n"});
    QCOMPARE(r.exitCode, 4);
    r = run(send + QStringList{"--printer", "ZEB6_Bench", "-n"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("target: ZEB6_Bench"), qPrintable(r.out));

    // No spooler to be reached: 7, and not "no driver".
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CUPS_SERVER names a socket path in FDir that does not exist, so the spooler cannot be
    // reached.
    environment.insert("CUPS_SERVER", FDir.filePath("nobody.sock"));
    process.setProcessEnvironment(environment);
    process.start(FCli, QStringList{"--settings", FSettings} + send);
    QVERIFY(process.waitForFinished(20000));
    // 7, the nothing-sent status, rather than a refusal for want of a driver.
    QCOMPARE(process.exitCode(), 7);
    QVERIFY(process.readAllStandardError().contains("The print spooler cannot be reached."));
}

void TestCli::outcomes_data()
{
    // What the printer got decides the outcome: 1 once bytes may have reached it, with the
    // count it took; 7 when nothing went out (safe to retry), with the device named and a
    // hint. No install wait after a failure.
    QTest::addColumn<QString>("peer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("result");
    // leastSent and mostSent bound the bytesSent field of the JSON output, both ends included.
    QTest::addColumn<qint64>("leastSent");
    QTest::addColumn<qint64>("mostSent");
    QTest::addColumn<QString>("cause");
    // mib - 1 in the never-read row means the count must stay below the whole 1 MiB file.
    const qint64 mib = 1024 * 1024;
    // The range allows up to 256 KiB beyond the 100,000 bytes the printer read before its reset.
    QTest::newRow("raw TCP: the printer reads 100,000 bytes, then resets")
        << "tcp-reset" << 1 << "failed" << qint64(100000) << qint64(100000 + 256 * 1024)
        << "the printer closed the connection after ";
    QTest::newRow("raw TCP: the printer accepts and never reads")
        << "tcp-never-reads" << 1 << "failed" << qint64(0) << mib - 1
        << "the printer took no data for 1 s";
    // Closing at once in the command phase: no byte is counted, and an empty cause matches any
    // text.
    QTest::newRow("raw TCP: the printer closes at once in the command phase")
        << "tcp-command-closed" << 1 << "failed" << qint64(0) << qint64(0) << "";
    // The count may be 10 below 200,000: the pty's limit also counts the 10 bytes of the command
    // sent on the same device before the file.
    QTest::newRow("serial: the printer takes 200,000 bytes, then goes away")
        << "serial-gone" << 1 << "failed" << qint64(200000 - 10) << qint64(200000 + 256 * 1024)
        << "";
    // 7 and unreachable: the device cannot be opened, so nothing went out.
    QTest::newRow("serial: the user may not open the device")
        << "serial-permission" << 7 << "unreachable" << qint64(0) << qint64(0)
        << "permission denied";
    // The port accepts no byte at all, and the cause reports 0 of the 10 command bytes.
    QTest::newRow("serial: the port takes nothing within its allowance")
        << "serial-stopped" << 7 << "unreachable" << qint64(0) << qint64(0)
        << "the port took 0 of 10 bytes";
}

void TestCli::outcomes()
{
    QFETCH(QString, peer);
    QFETCH(int, exitCode);
    QFETCH(QString, result);
    QFETCH(qint64, leastSent);
    QFETCH(qint64, mostSent);
    QFETCH(QString, cause);
    // serial-stopped needs only a 100-byte file as nothing gets through; the other rows send 1
    // MiB, more than the small buffers hold.
    const qint64 size = peer == u"serial-stopped" ? 100 : 1024 * 1024;
    // The files in a folder that every user may read: one case runs as the user nobody.
    QTemporaryDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0755);
    // Settings in the readable folder, with the short EsctTimeOut and no WebServer entry.
    const QString settings =
        writeTestFile(open.filePath("settings.ini"), "[Global]\nEsctTimeOut=100\n");
    const QString file = writeTestFile(open.filePath("fw.n2"), QByteArray(size, 'O'));
    ::chmod(QFile::encodeName(file).constData(), 0644);
    ::chmod(QFile::encodeName(settings).constData(), 0644);

    // Both fixtures are made in every case; only the one the row names becomes the port.
    PrinterEmulator printer;
    PtyPair pty;
    QStringList port;
    QString target;
    QStringList runAs;
    if (peer.startsWith(u"tcp")) {
        // A printer whose buffers are small, so that what it took is what it read.
        printer.setReceiveBuffer(16 * 1024);
        // The last branch is tcp-command-closed: setCloseAfter(0) closes the connection before
        // anything is read.
        if (peer == u"tcp-reset")
            printer.setCloseAfter(100000);
        else if (peer == u"tcp-never-reads")
            printer.setReading(false);
        else
            printer.setCloseAfter(0);
        // target is the exact text that the JSON target field and the error prefix must carry.
        target = "127.0.0.1:" + QString::number(printer.port());
        // --stall-timeout 1 turns a printer that stops reading into a failure after 1 s, the time
        // its cause names.
        port << "--ethernet" << target << "--stall-timeout"
             << "1";
    } else {
        target = pty.path();
        port << "--serial" << target;
        if (peer == u"serial-gone") {
            // The pty takes 200,000 bytes, command included, and then goes away.
            pty.setCloseAfter(200000);
        } else if (peer == u"serial-stopped") {
            // stopOutput makes the port take nothing, which the cause reports as 0 of 10 bytes.
            pty.stopOutput();
        } else if (::geteuid() == 0) {
            // The device belongs to the group dialout, as serial ports do; the program runs as
            // the user nobody, who is not in it.
            const group *dialout = ::getgrnam("dialout");
            // getgrnam returns null when the group does not exist; the case then fails here
            // instead of reading through a null pointer.
            QVERIFY2(dialout, "the group dialout is missing");
            // Owner root, group dialout, mode 0660: root and members of dialout may open it.
            QVERIFY(::chown(QFile::encodeName(target).constData(), 0, dialout->gr_gid) == 0);
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0660) == 0);
            // setpriv runs the program as nobody and nogroup with the supplementary groups
            // cleared, so no inherited group grants access to the device.
            runAs << "/usr/bin/setpriv"
                  << "--reuid=nobody"
                  << "--regid=nogroup"
                  << "--clear-groups"
                  << "--";
        } else {
            // An ordinary user: a device that grants its owner nothing.
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0) == 0);
        }
    }
    // runAs is empty except in the root permission case, so the first element is either setpriv or
    // the program itself.
    QStringList command = runAs;
    // -v before send and --json after it: the steps go to stderr, and the JSON object alone to
    // stdout.
    command << FCli << "--settings" << settings << "-v"
            << "send"
            << "--json"
            << "--model"
            << "13"
            << "--file" << file << port;
    QProcess process;
    // takeFirst removes the program from the list, so the rest become its arguments.
    process.start(command.takeFirst(), command);
    // On a hang the process is killed and waited for before the failure, so it does not outlive
    // the case.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        QFAIL(qPrintable(QStringLiteral("still running: ") + process.readAllStandardError()));
    }
    const QString err = QString::fromUtf8(process.readAllStandardError());
    const QByteArray out = process.readAllStandardOutput();
    QVERIFY2(process.exitCode() == exitCode, qPrintable(err));
    const QJsonObject json = QJsonDocument::fromJson(out).object();
    QCOMPARE(json.value("result").toString(), result);
    QCOMPARE(json.value("exitCode").toInt(), exitCode);
    QCOMPARE(json.value("target").toString(), target);
    // toInteger keeps byte counts above the int range exact.
    const qint64 sent = json.value("bytesSent").toInteger();
    // For tcp-reset the bounds are 100,000 and 362,144: a count of 120,000 passes, while 90,000
    // would leave bytes the printer read uncounted.
    QVERIFY2(sent >= leastSent && sent <= mostSent, qPrintable(QString::number(sent)));
    QVERIFY2(json.value("cause").toString().contains(cause), qPrintable(err));
    // The error names where it went wrong; no wait after a failure.
    QVERIFY2(err.contains(QStringLiteral("error: %1: ").arg(target)), qPrintable(err));
    QVERIFY2(!err.contains("Waiting to update"), qPrintable(err));
    // Exit 7 rows print no progress line and end with the hint that nothing was sent.
    if (exitCode == 7) {
        QVERIFY2(!err.contains("Transferring"), qPrintable(err)); // not a byte, not a percent
        QVERIFY2(err.contains("hint: Nothing was sent; "), qPrintable(err));
    }
    // The dialout hint is checked only as root, where the device's group really is dialout.
    if (peer == u"serial-permission" && ::geteuid() == 0)
        QVERIFY2(err.contains("add yourself to the group dialout"), qPrintable(err));
    if (peer == u"tcp-command-closed")
        QCOMPARE(json.value("updateCommandSent").toBool(), false);
    if (peer == u"tcp-reset") {
        // What the printer read, it was counted with.
        QVERIFY(printer.waitForClosedConnections(1, 5000));
        QVERIFY(sent >= printer.connections().at(0).data.size());
    }
}

void TestCli::cancelStopsTheBytes()
{
    // Ctrl+C in the middle of a large file to a printer that reads slowly: what the system still
    // held for the printer is dropped, so nothing more than what was already at the printer's
    // end arrives after the signal, and the count says what the printer took.
    PrinterEmulator printer;
    // A 16 KiB receive buffer and a slow read rate keep most of the 64 MiB file in the sender's
    // system buffers when the signal comes.
    printer.setReceiveBuffer(16 * 1024);
    printer.setReadRate(2 * 1024 * 1024);
    const QString file = writeFile("slow.kx", QByteArray(64 * 1024 * 1024, 'S'));
    qint64 signalledAt = -1;
    TerminalRun terminal;
    // signalledAt guards the callback, so SIGINT goes once, after the printer has taken 1 MiB, and
    // the emulator's clock at that moment is kept.
    terminal.meanwhile = [&](qint64 pid) {
        if (signalledAt < 0 && printer.bytesReceived() >= 1024 * 1024) {
            signalledAt = printer.nowMs();
            ::kill(pid_t(pid), SIGINT);
        }
    };
    const TerminalRun::Result r =
        terminal.run(FCli, {"--settings", FSettings, "send", "--json", "--model", "5", "--file",
                            file, "--ethernet", "127.0.0.1:" + QString::number(printer.port())});
    // The run must end by SIGINT itself, not by an exit status.
    QCOMPARE(r.signal, SIGINT);
    QVERIFY(printer.waitForClosedConnections(1, 5000));
    const PrinterEmulator::Connection c = printer.connections().at(0);
    // arrivals lists each read with its time and running total; the last total at or before
    // signalledAt is what had arrived at the signal. Reads at 10, 20 and 30 ms totalling 1, 2 and
    // 3 MiB, with the signal at 25 ms, give 2 MiB; with no arrivals it is 0.
    const qint64 atSignal = c.arrivals.isEmpty() ? 0 : [&] {
        qint64 before = 0;
        for (const auto &a : c.arrivals)
            if (a.atMs <= signalledAt)
                before = a.totalNow;
        return before;
    }();
    // At the printer's end, after the signal: what its own small buffers held at most (a
    // connection closed in order would go on with the megabytes the system still held).
    QVERIFY2(c.data.size() - atSignal <= 256 * 1024,
             qPrintable(QStringLiteral("%1 bytes after the signal").arg(c.data.size() - atSignal)));
    // The JSON object is still written after a cancel, with the result cancelled.
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(json.value("result").toString(), QStringLiteral("cancelled"));
    // The reported count may not exceed what actually arrived at the printer.
    QVERIFY(json.value("bytesSent").toInteger() <= c.data.size());
}

void TestCli::parsing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err"); // a fragment of stderr
    QTest::addColumn<QString>("out"); // a fragment of stdout; empty: stdout stays empty

    // k4 and eth are building blocks reused by many rows; @fw.n2 is resolved by withFiles in
    // parsing.
    const QStringList k4{"send", "--model", "13", "--file", "@fw.n2"};
    const QStringList eth{"--ethernet", "127.0.0.1:9"};
    // Successful informational commands print to stdout and leave stderr free.
    QTest::newRow("version") << QStringList{"--version"} << 0 << ""
                             << "quorvane-cli 1.0";
    QTest::newRow("help") << QStringList{"--help"} << 0 << ""
                          << "Exit status:";
    QTest::newRow("command help") << QStringList{"send", "--help"} << 0 << ""
                                  << "--assume-yes";
    // 64 is the status of the usage errors in these rows; the message goes to stderr and stdout
    // stays empty.
    QTest::newRow("no command") << QStringList{} << 64 << "no command given"
                                << "";
    QTest::newRow("unknown command") << QStringList{"flash"} << 64 << "unknown command 'flash'"
                                     << "";
    QTest::newRow("unknown option") << QStringList{"models", "--fast"} << 64
                                    << "unknown option '--fast'\nTry 'quorvane-cli models --help'."
                                    << "";
    QTest::newRow("models --json") << QStringList{"models", "--json"} << 0 << ""
                                   << "\"firmwareExtension\": \".n2\"";
    // The --opt=value form, with the @ inside the value resolved by withFiles.
    QTest::newRow("--opt=value, dry run")
        << QStringList{"send", "--model=13", "--file=@fw.n2", "--ethernet=127.0.0.1:9", "-n"} << 0
        << ""
        << "target: 127.0.0.1:9";
    // A full name matches in any case, and the dry run shows the model's number with its names.
    QTest::newRow("a single name, any case")
        << (QStringList{"send", "--model", "k4+t", "--file", "@fw.n2", "-n"} + eth) << 0 << ""
        << "model: 13 K4+, K4.3+";
    // A prefix alone is not accepted; it only feeds the did-you-mean suggestion with the model
    // number.
    QTest::newRow("only the beginning of a name")
        << (QStringList{"send", "--model", "grau", "--file", "@fw.n2", "-n"} + eth) << 64
        << "no printer model is named 'grau'; did you mean GRAU4M, GRAU4T (21)?"
        << "";
    // When a prefix fits several models, each is offered with its number, and the pointer to send
    // --help follows.
    QTest::newRow("the beginning of several")
        << (QStringList{"send", "--model", "corvin3", "--file", "@fw.32h"} + eth) << 64
        << "did you mean Corvin3 200dpi (0), or Corvin3 300dpi (1)?\nTry 'quorvane-cli send "
           "--help'."
        << "";
    QTest::newRow("unknown model")
        << (QStringList{"send", "--model", "Vinta9", "--file", "@fw.n2"} + eth) << 64
        << "no printer model is named 'Vinta9'; 'quorvane-cli models' lists them"
        << "";
    QTest::newRow("option twice") << (QStringList{"send", "--model", "13", "--model", "14"} + eth)
                                  << 64 << "the option '--model' is given twice"
                                  << "";
    // --baud belongs to --serial, so with --ethernet it is a usage error.
    QTest::newRow("option of another port")
        << (k4 + eth + QStringList{"--baud", "9600"}) << 64 << "'--baud' does not apply"
        << "";
    // Model 26 is updated over FTP, as its models line says, so the raw TCP port option does not
    // apply.
    QTest::newRow("raw TCP option for an FTP model")
        << (QStringList{"send", "--model", "26", "--file", "@fw.gz", "--ip-port", "9100"} + eth)
        << 64 << "'--ip-port' does not apply"
        << "";
    // -q is accepted only before the command.
    QTest::newRow("program option after the command")
        << (k4 + eth + QStringList{"-q"}) << 64 << "the option '-q' goes before the command"
        << "";
    // eth already carries :9, so a separate --ip-port gives the port a second time.
    QTest::newRow("port twice") << (k4 + eth + QStringList{"--ip-port", "9100"}) << 64
                                << "the IP port is given twice"
                                << "";
    QTest::newRow("two ports") << (k4 + eth + QStringList{"--usb"}) << 64 << "exactly one port"
                               << "";
    QTest::newRow("no port") << k4 << 64 << "send needs a port"
                             << "";
    // Exit 4, not 64: the options parse, but model 13 lists only Firmware and PPP.
    QTest::newRow("kind of another model")
        << (QStringList{"send", "--model", "13", "--kind", "bootloader", "--file", "@fw.n2"} + eth)
        << 4 << "has no bootloader update"
        << "";
    QTest::newRow("kind by name")
        << (QStringList{"send", "--model", "13", "--kind", "ppp", "--file", "@fw.ppp", "-n"} + eth)
        << 0 << ""
        << "kind: ppp";
    QTest::newRow("kind not in the list") << (k4 + eth + QStringList{"--kind", "flash"}) << 64
                                          << "takes firmware|bootloader|ppp|second"
                                          << "";
    // An IPv6 literal in brackets, followed by its port.
    QTest::newRow("IPv6 with a port")
        << (k4 + QStringList{"--ethernet", "[::1]:9100", "-n"}) << 0 << ""
        << "target: [::1]:9100";
    // Three dotted parts are not taken as an address.
    QTest::newRow("incomplete address") << (k4 + QStringList{"--ethernet", "192.168.10"}) << 64
                                        << "\"192.168.10\" is not a valid IP address"
                                        << "";
    QTest::newRow("IP port 0") << (k4 + QStringList{"--ethernet", "127.0.0.1", "--ip-port", "0"})
                               << 64 << "The IP port must be a number from 1 to 65535."
                               << "";
    // The command-line option is held to the same 1 to 3600 range as the ConnectTimeOut key.
    QTest::newRow("time-out out of range") << (k4 + eth + QStringList{"--connect-timeout", "0"})
                                           << 64 << "ConnectTimeOut takes 1 to 3600"
                                           << "";
    // -o checks the key against the known keys of the section; EscTimeOut is not EsctTimeOut.
    QTest::newRow("-o key unknown") << QStringList{"-o", "Global.EscTimeOut=5", "models"} << 64
                                    << "there is no key EscTimeOut in section Global"
                                    << "";
    QTest::newRow("-o value out of range") << QStringList{"-o", "Global.ConnectTimeOut=0", "models"}
                                           << 64 << "ConnectTimeOut takes 1 to 3600"
                                           << "";
    // -o may set keys of section Global only.
    QTest::newRow("-o of another section") << QStringList{"-o", "FMainForm.X=1", "models"} << 64
                                           << "sets values of section Global only"
                                           << "";
    // -yn is -y and -n joined; the dry run prints the target.
    QTest::newRow("switches together") << (k4 + eth + QStringList{"-yn"}) << 0 << ""
                                       << "target: 127.0.0.1:9";
    // A trailing colon with no port after it is refused.
    QTest::newRow("empty port") << (k4 + QStringList{"--ethernet", "127.0.0.1:"}) << 64
                                << "--ethernet takes HOST, HOST:PORT or [IPv6]:PORT"
                                << "";
    QTest::newRow("-o without a section")
        << QStringList{"-o", "EsctTimeOut=5", "models"} << 64 << "-o takes SECTION.KEY=VALUE"
        << "";
    QTest::newRow("quiet and verbose")
        << QStringList{"-q", "-v", "models"} << 64 << "exclude each other"
        << "";
    // A wrong extension is refused with exit 4, naming the extension expected.
    QTest::newRow("wrong extension")
        << (QStringList{"send", "--model", "13", "--file", "@fw.bin"} + eth) << 4
        << "The file fw.bin is not a valid firmware file for this "
           "printer ! (expected .n2)"
        << "";
    QTest::newRow("file not found")
        << (QStringList{"send", "--model", "13", "--file", "@absent.n2"} + eth) << 4
        << "File not found "
        << "";
    QTest::newRow("empty file") << (QStringList{"send", "--model", "13", "--file", "@empty.n2"} +
                                    eth)
                                << 4 << "The file empty.n2 is empty."
                                << "";
    // Model 0 is refused for Ethernet with 4, a check on the model rather than on the syntax.
    QTest::newRow("port not offered")
        << (QStringList{"send", "--model", "0", "--file", "@fw.32h"} + eth) << 4
        << "cannot be updated over the port Ethernet"
        << "";
    // A name of blanks counts as no name.
    QTest::newRow("--printer without a name")
        << (k4 + QStringList{"--usb", "--printer", " "}) << 64 << "--printer takes the name"
        << "";
    QTest::newRow("serial line option for Ethernet")
        << (k4 + eth + QStringList{"--parity", "odd"}) << 64 << "'--parity' does not apply"
        << "";
    QTest::newRow("parity not in the list")
        << (k4 + QStringList{"--serial", "/dev/ttyQV0", "--parity", "mark"}) << 64
        << "takes none|odd|even"
        << "";
    // An ordinary file given to --serial is found to be no device, with exit 7 as nothing went
    // out.
    QTest::newRow("a file as the serial port")
        << (k4 + QStringList{"--serial", "@fw.bin", "--no-wait"}) << 7 << "(not a device)"
        << "";
    QTest::newRow("ports --json") << QStringList{"ports", "--json"} << 0 << ""
                                  << "\"parallel\": [";
    // The password given both inline and by file.
    QTest::newRow("FTP password twice")
        << (QStringList{"send", "--model", "MERV", "--file", "@fw.gz", "--ftp-password", "x",
                        "--ftp-password-file", "@fw.bin"} +
            eth)
        << 64 << "give the FTP password once"
        << "";
    // empty.n2 has no first line, so no password can be read from it.
    QTest::newRow("FTP password file with an empty first line")
        << (QStringList{"send", "--model", "MERV", "--file", "@fw.gz", "--ftp-password-file",
                        "@empty.n2"} +
            eth)
        << 64 << "the first line of the FTP password file"
        << "";
    // For an FTP model the port in --ethernet is the FTP port and is checked as FTPPort; 70000 is
    // above 65535.
    QTest::newRow("FTP port out of range")
        << (QStringList{"send", "--model", "MERV", "--file", "@fw.gz", "--ethernet",
                        "127.0.0.1:70000"})
        << 64 << "--ethernet: FTPPort takes 1 to 65535"
        << "";
    // Section and key match in any case, so global.ftpport reaches FTPPort, and 0 is then out of
    // range.
    QTest::newRow("-o keys in any case")
        << QStringList{"-o", "global.ftpport=0", "models"} << 64 << "FTPPort takes 1 to 65535"
        << "";
    // The value of a malformed -o may be a password: it is not repeated.
    QTest::newRow("-o malformed, value not shown")
        << QStringList{"-o", "FTPPasswordFirmware=hunter2", "models"} << 64
        << "not 'FTPPasswordFirmware'\n"
        << "";
    // --server takes only http and https addresses.
    QTest::newRow("--server not a web address")
        << QStringList{"--server", "ftp://127.0.0.1/", "firmware-list"} << 64
        << "--server takes an http:// or https:// address"
        << "";
    QTest::newRow("firmware-download without --output")
        << QStringList{"firmware-download", "--model", "K3"} << 64
        << "firmware-download needs --model and --output"
        << "";
}

void TestCli::parsing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(QString, out);
    // withFiles turns the @ names into paths before the run.
    const Run r = run(withFiles(arguments));
    QVERIFY2(r.exitCode == exitCode,
             qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // An empty out column means stdout must be empty, not that anything goes.
    if (out.isEmpty())
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    else
        QVERIFY2(r.out.contains(out), qPrintable(r.out));
    // Every failing row also carries the program's name prefix on stderr.
    if (exitCode != 0)
        QVERIFY(r.err.contains(QStringLiteral("quorvane-cli: ")));
}

void TestCli::verboseSteps()
{
    PrinterEmulator printer;
    // A five-byte file keeps the transfer short; -v makes each step a timestamped line on stderr.
    const Run r = run({"-v", "send", "--model", "13", "--file", writeFile("v.n2", "12345"),
                       "--ethernet", "127.0.0.1:" + QString::number(printer.port()), "--no-wait"});
    QCOMPARE(r.exitCode, 0);
    // The steps in their order, each with the seconds since the start.
    qsizetype at = 0;
    // The list repeats connecting to and connection closed because the command and the file each
    // use a connection of their own.
    for (const char *step :
         {"connecting to 127.0.0.1:", "connected", "ESC t sent; pause of 100 ms", "pause over",
          "update-mode command sent", "connection closed", "connecting to", "sending the file",
          "the whole file is out", "connection closed"}) {
        // Each search starts one character past the previous match, so an earlier line cannot
        // stand in for a later step.
        const qsizetype found = r.err.indexOf(QLatin1String(step), at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("%1 missing after %2 in\n%3")
                                            .arg(QLatin1String(step))
                                            .arg(at)
                                            .arg(r.err)));
        // lastIndexOf searches back from the step for the " s] " that ends a time stamp, which
        // must lie past the previous step's match at at - 1; for the first step at is 0, so any
        // stamp before it passes.
        QVERIFY(r.err.lastIndexOf(QStringLiteral(" s] "), found) > at - 1);
        at = found + 1;
    }
}

void TestCli::endsBySignal_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("signalNumber");
    // Each of the four phases with SIGINT and with SIGTERM, eight rows, plus SIGHUP once in
    // mid-file: nine in all.
    for (const char *phase : {"connect", "pause", "mid-file", "install wait"}) {
        QTest::addRow("%s, SIGINT", phase) << QString::fromLatin1(phase) << int(SIGINT);
        QTest::addRow("%s, SIGTERM", phase) << QString::fromLatin1(phase) << int(SIGTERM);
    }
    QTest::newRow("mid-file, SIGHUP") << "mid-file" << int(SIGHUP);
}

void TestCli::endsBySignal()
{
    // Whatever the phase, the signal cancels (nothing more is sent, the text is shown) and the
    // program then ends by that very signal, as the shell expects of it.
    QFETCH(QString, phase);
    QFETCH(int, signalNumber);
    PrinterEmulator printer;
    // FullListener provides the port for the connect phase; every other phase uses the emulator.
    FullListener silent;
    const bool wait = phase == u"install wait";
    // The printer stops reading only in mid-file, so the signal finds bytes still waiting to be
    // taken.
    printer.setReading(phase != u"mid-file");
    // 1000 bytes get through at once and let the install wait begin; the other phases send 16 MiB,
    // so the transfer is still going.
    const QString file = writeFile("sig.kx", QByteArray(wait ? 1000 : 16 * 1024 * 1024, 'S'));
    const quint16 port = phase == u"connect" ? silent.port() : printer.port();
    QStringList arguments{"--settings", FSettings};
    // A 10 s EsctTimeOut with model 7 keeps the program in its pause after the first two bytes.
    if (phase == u"pause")
        arguments << "-o"
                  << "Global.EsctTimeOut=10000";
    arguments << "send"
              << "--model" << (phase == u"pause" ? "7" : "5") << "--file" << file << "--ethernet"
              << "127.0.0.1:" + QString::number(port);

    QElapsedTimer timer;
    timer.start();
    qint64 signalledAt = -1;
    TerminalRun terminal;
    // The signal goes once the phase is reached: 300 ms into the connect, after the printer got 2
    // bytes in the pause, 300 ms after a connection in mid-file, or after the first connection
    // closed and 1.5 s passed for the install wait.
    terminal.meanwhile = [&](qint64 pid) {
        if (signalledAt >= 0)
            return;
        const auto connections = printer.connections();
        const bool ready =
            phase == u"connect" ? timer.elapsed() > 300
            : phase == u"pause" ? printer.bytesReceived() >= 2
            : phase == u"mid-file"
                ? !connections.isEmpty() && timer.elapsed() > 300
                : !connections.isEmpty() && connections.first().closed() && timer.elapsed() > 1500;
        if (ready) {
            // The emulator's clock is read just before the kill, so later connections are compared
            // with this time.
            signalledAt = printer.nowMs();
            ::kill(pid_t(pid), signalNumber);
        }
    };
    const TerminalRun::Result r = terminal.run(FCli, arguments);
    const QString err = QString::fromUtf8(r.err);
    // On failure the message shows both the exit status and the signal the run reported.
    QVERIFY2(r.signal == signalNumber,
             qPrintable(
                 QStringLiteral("exit %1, signal %2: %3").arg(r.exitCode).arg(r.signal).arg(err)));
    // A signal in the install wait says the printer goes on installing; earlier, that the transfer
    // was cancelled.
    QVERIFY2(err.contains(wait ? QStringLiteral("the printer goes on installing")
                               : QStringLiteral("Transfer cancelled by user.")),
             qPrintable(err));
    // Without --json, stdout stays empty whatever the phase.
    QVERIFY(r.out.isEmpty());

    // Reading again and waiting 100 ms lets any connection still pending be accepted and recorded
    // before the checks.
    printer.setReading(true);
    QTest::qWait(100);
    const auto connections = printer.connections();
    // A connection accepted more than 5 ms after the signal would show the program going on after
    // the cancel.
    for (const auto &c : connections)
        QVERIFY(c.acceptedAtMs <= signalledAt + 5);
    // In the pause only the two bytes before it went out, on one connection.
    if (phase == u"pause") {
        QCOMPARE(connections.size(), 1);
        QCOMPARE(connections.at(0).data, QByteArray("\x1b\x74")); // no command, no file
    }
    // In mid-file, less than the whole 16 MiB arrived.
    if (phase == u"mid-file")
        QVERIFY(connections.at(0).data.size() < 16 * 1024 * 1024);
}

void TestCli::earlyInterrupts()
{
    // Ctrl+C at any moment of the first 80 ms, over and over: every run ends by SIGINT, and no
    // connection is made after it.
    PrinterEmulator printer;
    // With reading off, a transfer that started cannot finish before the signal.
    printer.setReading(false);
    const QString file = writeFile("big.kx", QByteArray(8 * 1024 * 1024, 'B'));
    // Thirty runs with the signal spread over the first 80 ms reach the program at many moments of
    // its start.
    for (int run = 0; run < 30; ++run) {
        // before counts the connections of earlier runs, so only this run's are checked.
        const int before = int(printer.connections().size());
        QProcess process;
        process.start(FCli, {"--settings", FSettings, "send", "--model", "7", "--file", file,
                             "--ethernet", "127.0.0.1:" + QString::number(printer.port())});
        QVERIFY(process.waitForStarted(5000));
        // The delay grows with run in integer steps: 15 ms for run 0, and 15 + 1885/30 = 77 ms for
        // run 29.
        QThread::msleep(15 + (run * 65) / 30); // 15 to 80 ms
        ::kill(pid_t(process.processId()), SIGINT);
        // The clock is read after the kill, so it can only be late; the 5 ms slack covers the
        // rest.
        const qint64 signalledAt = printer.nowMs();
        QVERIFY2(process.waitForFinished(10000), "the interrupt did not end the program");
        // QProcess reports a death by signal as a crash exit, with the signal number as exit code.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), int(SIGINT));
        const auto connections = printer.connections();
        for (qsizetype i = before; i < connections.size(); ++i)
            QVERIFY2(connections.at(i).acceptedAtMs <= signalledAt + 5,
                     qPrintable(QStringLiteral("run %1: a connection %2 ms after the interrupt")
                                    .arg(run)
                                    .arg(connections.at(i).acceptedAtMs - signalledAt)));
    }
}

void TestCli::ignoredSignalStaysIgnored()
{
    // Started with SIGINT ignored (a background job of a script, nohup for SIGHUP): the program
    // leaves it so; another signal still cancels.
    PrinterEmulator printer;
    printer.setReading(false);
    const QString file = writeFile("ignored.kx", QByteArray(16 * 1024 * 1024, 'I'));
    QProcess process;
    // The modifier runs in the child before exec, and an ignored disposition survives exec, so the
    // program starts with SIGINT ignored.
    process.setChildProcessModifier([] { ::signal(SIGINT, SIG_IGN); });
    process.start(FCli, {"--settings", FSettings, "send", "--model", "5", "--file", file,
                         "--ethernet", "127.0.0.1:" + QString::number(printer.port())});
    // The program is connected and sending by the time the signals come.
    QVERIFY(printer.waitForConnections(1, 10000));
    ::kill(pid_t(process.processId()), SIGINT);
    // Still running 500 ms after SIGINT shows the signal stayed ignored.
    QVERIFY(!process.waitForFinished(500));
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(10000));
    // SIGTERM then ends the program by that signal.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(process.exitCode(), int(SIGTERM));
}

void TestCli::ctrlCAtThePasswordPrompt()
{
    // Ctrl+C while the password is typed unseen: the program ends at once by SIGINT, without
    // waiting for Enter, and the terminal echoes again.
    FtpServer server;
    // Holds the pid once the signal is sent; 0 means not yet.
    qint64 signalled = 0;
    TerminalRun terminal;
    // Both stdin and stderr are terminals, as when a user types at the prompt.
    terminal.stdinTerminal = true;
    terminal.stderrTerminal = true;
    // A program that waited for Enter would run into this 10 s limit instead of ending by the
    // signal.
    terminal.timeoutMs = 10000;
    // watch sees the output so far, and the signal goes as soon as the prompt text appears.
    terminal.watch = [&](qint64 pid, const TerminalRun::Result &soFar) {
        if (!signalled && soFar.err.contains("FTP password: ")) {
            signalled = pid;
            ::kill(pid_t(pid), SIGINT);
        }
    };
    const TerminalRun::Result r = terminal.run(
        FCli, withFiles({"--settings", FSettings, "send", "--model", "MERV", "--file", "@fw.gz",
                         "--ethernet", "127.0.0.1:" + QString::number(server.port()),
                         "--ftp-password-file", "-"}));
    QVERIFY(signalled);
    QCOMPARE(r.signal, SIGINT);
    // stdinEchoAtEnd reports the terminal's echo after the end; it must be on again.
    QVERIFY(r.stdinEchoAtEnd);
    QVERIFY(server.commands().isEmpty()); // nothing reached the printer
}

void TestCli::shellLoopStopsAtCtrlC()
{
    // for p in 1 2 3; do quorvane-cli send ...; done, and Ctrl+C during the first printer: the
    // loop stops, and the other printers receive nothing.
    PrinterEmulator first, second, third;
    // Only the first printer stops reading, so its transfer is still running at the Ctrl+C.
    first.setReading(false);
    const QString file = writeFile("loop.kx", QByteArray(16 * 1024 * 1024, 'L'));
    // The loop sends to the three emulator ports in turn and prints loop-went-on once it is left.
    const QString loop =
        QStringLiteral(
            "for p in %1 %2 %3; do \"$CLI\" --settings \"$SETTINGS\" send -y --model 5 --file "
            "\"$FILE\" --ethernet 127.0.0.1:$p; done; echo loop-went-on")
            .arg(first.port())
            .arg(second.port())
            .arg(third.port());
    QProcess shell;
    // The paths reach the script through the environment, and the script quotes them itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CLI", FCli);
    environment.insert("SETTINGS", FSettings);
    environment.insert("FILE", file);
    shell.setProcessEnvironment(environment);
    shell.setChildProcessModifier([] { ::setpgid(0, 0); }); // a job of its own, as at a terminal
    shell.start(QStringLiteral("/bin/bash"), {"-c", loop});
    // The program is connected to the first printer, and 200 ms more put it mid-transfer.
    QVERIFY(first.waitForConnections(1, 10000));
    QTest::qWait(200);
    ::kill(-pid_t(shell.processId()), SIGINT); // Ctrl+C goes to the whole foreground job
    QVERIFY(shell.waitForFinished(10000));
    // No loop-went-on: the shell left the loop as well as the program ending.
    QVERIFY(!shell.readAllStandardOutput().contains("loop-went-on"));
    // Time for any late connection to the other printers to be accepted before counting them.
    QTest::qWait(300);
    QCOMPARE(second.connections().size(), 0);
    QCOMPARE(third.connections().size(), 0);
}

void TestCli::streams_data()
{
    QTest::addColumn<bool>("stdoutTerminal");
    QTest::addColumn<bool>("stderrTerminal");
    // The four combinations of stdout and stderr as pipe or terminal.
    QTest::newRow("both piped") << false << false;
    QTest::newRow("stdout a terminal") << true << false;
    QTest::newRow("stderr a terminal") << false << true;
    QTest::newRow("both terminals") << true << true;
}

void TestCli::streams()
{
    // The data (--json) is on stdout whatever it is; the bar is drawn in place when stderr is a
    // terminal, and written as a line per tenth, with units, when it is not.
    QFETCH(bool, stdoutTerminal);
    QFETCH(bool, stderrTerminal);
    PrinterEmulator printer;
    // 32 MiB, large enough for the progress to pass through every tenth.
    const QString file = writeFile("streams.kx", QByteArray(32 * 1024 * 1024, 'D'));
    TerminalRun terminal;
    terminal.stdoutTerminal = stdoutTerminal;
    terminal.stderrTerminal = stderrTerminal;
    // -y answers the question a terminal could raise, so the run never waits for input.
    const auto r = terminal.run(
        FCli, {"--settings", FSettings, "send", "-y", "--json", "--model", "5", "--file", file,
               "--ethernet", "127.0.0.1:" + QString::number(printer.port()), "--no-wait"});
    QCOMPARE(r.exitCode, 0);
    const QJsonDocument json = QJsonDocument::fromJson(r.out);
    QVERIFY2(json.isObject(), r.out.constData());
    QCOMPARE(json.object().value("result").toString(), QStringLiteral("done"));
    // The progress text is never on stdout, whatever kinds the streams are.
    QVERIFY(!r.out.contains("Transferring"));
    const QString err = QString::fromUtf8(r.err);
    if (stderrTerminal) {
        // At a terminal each update rewrites one line: a carriage return, then the
        // erase-to-end-of-line sequence.
        QVERIFY2(err.contains(QStringLiteral("\r\033[KTransferring file... [")), qPrintable(err));
        QVERIFY(err.contains(QStringLiteral("100%  32.0 MiB of 32.0 MiB")));
    } else {
        // Piped, the last tenth is a line of its own, with the sizes in parentheses.
        QVERIFY2(err.contains(QStringLiteral("Transferring file... 100% (32.0 MiB of 32.0 MiB)\n")),
                 qPrintable(err));
        // No carriage return at all, so a log keeps clean lines.
        QVERIFY(!err.contains(QLatin1Char('\r')));
        // At most eleven progress lines, one per tenth from 0 to 100 %.
        QVERIFY(err.count(QStringLiteral("Transferring file...")) <= 11);
    }
}

void TestCli::confirmation_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("exitCode");
    // Only y is a yes; another word or an empty line is a no, with exit 4.
    QTest::newRow("yes") << QByteArray("y\n") << 0;
    QTest::newRow("anything else") << QByteArray("sure\n") << 4;
    QTest::newRow("no answer") << QByteArray("\n") << 4;
}

void TestCli::confirmation()
{
    // At a terminal the user is asked; anything but yes sends nothing.
    QFETCH(QByteArray, answer);
    QFETCH(int, exitCode);
    PrinterEmulator printer;
    TerminalRun terminal;
    // stdin and stderr as terminals, where the question is asked.
    terminal.stdinTerminal = true;
    terminal.stderrTerminal = true;
    // input is typed into the terminal as the answer.
    terminal.input = answer;
    const auto r = terminal.run(
        FCli,
        withFiles({"--settings", FSettings, "send", "--model", "13", "--file", "@fw.n2",
                   "--ethernet", "127.0.0.1:" + QString::number(printer.port()), "--no-wait"}));
    QCOMPARE(r.exitCode, exitCode);
    const QString err = QString::fromUtf8(r.err);
    // The question names the file, its size of 1 byte from initTestCase, the model's names and the
    // target.
    QVERIFY2(err.contains(QStringLiteral("Send fw.n2 (1 byte) to K4+, K4.3+, K4+M, K4+T at "
                                         "127.0.0.1:%1? [y/N]")
                              .arg(printer.port())),
             qPrintable(err));
    // The short wait lets any connection be accepted before counting.
    QTest::qWait(100);
    // Yes gives two connections, command and file; no sends nothing.
    QCOMPARE(printer.connections().size(), exitCode == 0 ? 2 : 0);
}

void TestCli::json_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("result");
    // stage names where the run ended: delivered, transfer, connect or checks.
    QTest::addColumn<QString>("stage");
    QTest::newRow("done") << "done" << 0 << "done"
                          << "delivered";
    QTest::newRow("failed") << "failed" << 1 << "failed"
                            << "transfer";
    QTest::newRow("unreachable") << "unreachable" << 7 << "unreachable"
                                 << "connect";
    QTest::newRow("refused") << "refused" << 4 << "refused"
                             << "checks";
    QTest::newRow("dry run") << "dry-run" << 0 << "dry-run"
                             << "checks";
}

void TestCli::json()
{
    QFETCH(QString, situation);
    QFETCH(int, exitCode);
    QFETCH(QString, result);
    QFETCH(QString, stage);
    PrinterEmulator printer;
    // The printer closes after 100 KiB, long before the end of the file.
    if (situation == u"failed")
        printer.setCloseAfter(100 * 1024);
    // Larger than what the connection's buffers hold, so that a printer that closes early is
    // noticed by the sender.
    const QByteArray content(16 * 1024 * 1024, 'J');
    // A .k3 name does not fit model 13, which expects .n2, so the run is refused at the checks.
    const QString file =
        situation == u"refused" ? writeFile("fw.k3", content) : writeFile("json.n2", content);
    // The closed port makes the connect fail with connection refused.
    const QString port =
        situation == u"unreachable" ? closedPort() : QString::number(printer.port());
    QStringList arguments{"send", "--json",     "--model",           "13",       "--file",
                          file,   "--ethernet", "127.0.0.1:" + port, "--no-wait"};
    if (situation == u"dry-run")
        arguments << "--dry-run";
    const Run r = run(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QJsonParseError error;
    // The object must parse in every situation, refusals and dry runs included.
    const QJsonObject json = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(r.out));
    QCOMPARE(json.value("result").toString(), result);
    QCOMPARE(json.value("exitCode").toInt(), exitCode);
    QCOMPARE(json.value("stage").toString(), stage);
    QCOMPARE(json.value("file").toString(), file);
    QVERIFY(!json.value("message").toString().isEmpty());
    // isDouble holds for any JSON number, whole or not.
    QVERIFY(json.value("elapsedSeconds").isDouble());
    // A refusal at the checks ends here after its message check; the target and file fields below
    // are not compared for it.
    if (situation == u"refused" || situation == u"usage") {
        QVERIFY(json.value("message").toString().contains(situation == u"usage"
                                                              ? "no printer model is named 'K9'"
                                                              : "not a valid firmware file"));
        return;
    }
    QCOMPARE(json.value("target").toString(), "127.0.0.1:" + port);
    QCOMPARE(json.value("model").toString(), QStringLiteral("K4+, K4.3+, K4+M, K4+T"));
    QCOMPARE(json.value("kind").toString(), QStringLiteral("firmware"));
    QCOMPARE(json.value("bytes").toInteger(), content.size());
    // sha256 is the hex digest of the whole file, computed here the same way.
    QCOMPARE(
        json.value("sha256").toString(),
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    // Model 13 uses an update command; it counts as sent only in the runs that connected, done and
    // failed.
    QCOMPARE(json.value("updateCommand").toBool(), true);
    QCOMPARE(json.value("updateCommandSent").toBool(),
             situation == u"done" || situation == u"failed");
    // --no-wait leaves a wait of 0 seconds.
    QCOMPARE(json.value("waitSeconds").toInt(), 0); // --no-wait
    if (situation == u"unreachable")
        QVERIFY(json.value("cause").toString().contains("connection refused"));
    // A finished run reports every byte of the 16 MiB file as sent.
    if (situation == u"done")
        QCOMPARE(json.value("bytesSent").toInteger(), content.size());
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
    // Each kind gets a .n2 name, so the extension check passes and the kind itself is what is
    // refused.
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else if (kind == u"device")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    else
        QVERIFY(QDir().mkpath(name));
    QElapsedTimer timer;
    timer.start();
    const Run r = run({"send", "--model", "13", "--file", name, "--ethernet",
                       "127.0.0.1:" + QString::number(printer.port()), "--no-wait"});
    // Opening a FIFO with no writer can block; finishing within 5 s shows the program did not wait
    // on it.
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(r.exitCode, 4);
    // A folder is reported as not found, a FIFO or a link to a device as not a regular file.
    QVERIFY2(r.err.contains(kind == u"folder" ? QStringLiteral("File not found")
                                              : QStringLiteral("not a regular file")),
             qPrintable(r.err));
    QTest::qWait(100);
    // No connection shows the update-mode command was not sent either.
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
    // For the missing case the name is only built, never created.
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
    // QProcess is used directly because run would add the test's own settings file.
    process.start(FCli, {"--settings", name, "models"});
    QVERIFY(process.waitForFinished(5000));
    QVERIFY(timer.elapsed() < 5000);
    // A settings file that cannot be used exits with 64, like a usage error, and writes nothing to
    // stdout.
    QCOMPARE(process.exitCode(), 64);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // The message names the file, /dev/zero itself in its case.
    QVERIFY2(err.contains(message) && err.contains(name), qPrintable(err));
}

void TestCli::manualAndCompletionFromTheOptionTables()
{
    // Every option of "send --help" is in the manual page and the completion; the completion
    // is valid bash, and the manual page is valid for man.
    const Run help = run({"send", "--help"});
    QProcess manual;
    // The manual and completion generators run without --settings.
    manual.start(FCli, {"--generate-manual"});
    QVERIFY(manual.waitForFinished(5000));
    const QString page = QString::fromUtf8(manual.readAllStandardOutput());
    QProcess completion;
    completion.start(FCli, {"--generate-completion"});
    QVERIFY(completion.waitForFinished(5000));
    const QString script = QString::fromUtf8(completion.readAllStandardOutput());
    // Long options: two dashes, a lowercase letter, then at least one more letter or dash.
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]+"));
    int seen = 0;
    for (const auto &match : option.globalMatch(help.out)) {
        const QString name = match.captured();
        // The manual page writes each hyphen as \-, so --file is searched for as \-\-file.
        QVERIFY2(page.contains(QString(name).replace('-', QStringLiteral("\\-"))),
                 qPrintable(name));
        QVERIFY2(script.contains(name), qPrintable(name));
        ++seen;
    }
    // More than 15 options found, so an empty or cut-short help cannot pass the loop by default.
    QVERIFY(seen > 15);
    QProcess bash;
    // bash -n reads the script from stdin and checks its syntax without running it.
    bash.start(QStringLiteral("/bin/bash"), {"-n"});
    bash.write(script.toUtf8());
    bash.closeWriteChannel();
    QVERIFY(bash.waitForFinished(5000));
    QCOMPARE(bash.exitCode(), 0);
    // The page begins with the .TH header, with the name and section 1.
    QVERIFY(page.startsWith(QStringLiteral(".TH QUORVANE\\-CLI 1")));
}

namespace {

// Builds one HTML META line with a name and content, ending in CR LF; the pages served in these
// tests are such lines put together.
QByteArray meta(const char *name, const QByteArray &value)
{
    return "<META HTTP-EQUIV=\"" + QByteArray(name) + "\" CONTENT=\"" + value + "\">\r\n";
}

} // namespace

void TestCli::firmwareList()
{
    HttpServer server;
    const QString folder = QStringLiteral("ftp/media/firmware/");
    const QByteArray archive("PK firmware archive");
    // The hex digest goes into the n2 list, so the download of n2.zip can be checked against it.
    const QByteArray sum = QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();
    server.put(folder + "n2.txt",
               meta("FileVersion", "2.0") + meta("FileName", "n2fw.n2") +
                   meta("FileSize", "1572863") + meta("FileDate", "12/03/2024 14:30") +
                   meta("DownloadURL", server.base().toUtf8() + "/n2.zip") + meta("SHA256", sum));
    // The k3 list publishes no SHA256, and a date that cannot be parsed.
    server.put(folder + "k3.txt", meta("FileVersion", "1.0") + meta("FileName", "k3.k3") +
                                      meta("FileSize", "1023") + meta("FileDate", "nonsense") +
                                      meta("DownloadURL", server.base().toUtf8() + "/k3.zip"));
    server.put("n2.zip", archive);
    const QStringList options{"--server", server.base()};

    // The ten lists that are missing are said; the two there are listed in printer-name order.
    const Run table = run(options + QStringList{"firmware-list"});
    // Exit 1 because some lists failed, even though the rows that exist are printed.
    QCOMPARE(table.exitCode, 1);
    QCOMPARE(table.err.count(QStringLiteral("404: Not Found")), 10);
    const QStringList lines = table.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 11);
    QStringList printers;
    for (const QString &line : lines)
        printers << line.section('\t', 0, 0);
    // Sorting a copy and comparing shows the rows came in ascending printer-name order.
    QStringList sorted = printers;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(printers, sorted);
    // 1023 is below 1024, so the size stays in bytes and no date column is filled.
    QVERIFY(lines.contains(QStringLiteral("K3\t1.0\tk3.k3\t1023 Bytes\t")));
    // 1,572,863 bytes divided by 1,048,576 is 1.49999..., shown as 1.50 MB; the published date is
    // read day first and written as an ISO timestamp.
    QVERIFY(
        lines.contains(QStringLiteral("FEN4, FEN6\t2.0\tn2fw.n2\t1.50 MB\t2024-03-12T14:30:00")));

    const Run json = run(options + QStringList{"firmware-list", "--json"});
    const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QCOMPARE(rows.size(), 11);
    const QJsonObject k3 = std::find_if(rows.begin(), rows.end(), [](const QJsonValue &v) {
                               return v[QStringLiteral("printer")] == QStringLiteral("K3");
                           })->toObject();
    // keys() returns the names sorted, so this is the exact and complete set of fields.
    QCOMPARE(k3.keys(), (QStringList{"bytes", "date", "dateText", "file", "printer", "size", "url",
                                     "version"}));
    QCOMPARE(k3[QStringLiteral("bytes")].toInt(), 1023);
    // An unparsable date becomes null, not an empty string.
    QVERIFY(k3[QStringLiteral("date")].isNull());
    // The date as published, for a script that knows the list's order of day and month.
    QCOMPARE(k3[QStringLiteral("dateText")].toString(), QStringLiteral("nonsense"));
    const QJsonObject fen = std::find_if(rows.begin(), rows.end(), [](const QJsonValue &v) {
                                return v[QStringLiteral("printer")] == QStringLiteral("FEN4, FEN6");
                            })->toObject();
    QCOMPARE(fen[QStringLiteral("date")].toString(), QStringLiteral("2024-03-12T14:30:00"));
    QCOMPARE(fen[QStringLiteral("dateText")].toString(), QStringLiteral("12/03/2024 14:30"));

    // A download into a folder, as the archive of the firmware file, checked.
    QTemporaryDir into;
    // A trailing slash on -o names a folder: the file keeps the list's FileName with .zip
    // appended.
    const Run download =
        run(options + QStringList{"firmware-download", "--model", "k2+", "-o", into.path() + '/'});
    QVERIFY2(download.exitCode == 0, qPrintable(download.err));
    QFile saved(into.filePath(QStringLiteral("n2fw.n2.zip")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), archive);
    // With a published checksum that matches, no not verified warning is printed.
    QVERIFY2(!download.err.contains(QStringLiteral("not verified")), qPrintable(download.err));
    // A row whose list publishes no checksum: downloaded, and said to be not verified.
    server.put("k3.zip", "PK k3");
    const Run unchecked =
        run(options + QStringList{"firmware-download", "--model", "K3", "-o", into.path() + '/'});
    QVERIFY2(unchecked.exitCode == 0, qPrintable(unchecked.err));
    QVERIFY2(unchecked.err.contains(QStringLiteral("the file is not verified")),
             qPrintable(unchecked.err));

    // A printer the list does not name, and a download that does not match its checksum.
    const Run unknown =
        run(options + QStringList{"firmware-download", "--model", "R4", "-o", into.path() + '/'});
    QCOMPARE(unknown.exitCode, 1); // the failed list files count first
    QVERIFY2(unknown.err.contains(QStringLiteral("the firmware list has no such printer")),
             qPrintable(unknown.err));
    // n2.zip now holds other bytes, so its SHA-256 no longer matches the one in the list.
    server.put("n2.zip", "PK something else");
    const Run mismatch = run(options + QStringList{"firmware-download", "--model", "K2+", "-o",
                                                   into.filePath(QStringLiteral("other.zip"))});
    QCOMPARE(mismatch.exitCode, 1);
    QVERIFY2(mismatch.err.contains(QStringLiteral("does not match the SHA-256")),
             qPrintable(mismatch.err));
}

void TestCli::checkUpdate_data()
{
    // The checksum policy: a published one that differs fails; none published leaves the file
    // downloaded but "verified": false.
    QTest::addColumn<QByteArray>("published");
    QTest::addColumn<bool>("download");
    QTest::addColumn<QString>("sum"); // matches, differs or none
    QTest::addColumn<int>("exitCode");
    // QUORVANE_VERSION is the program's own version, so there is no update: 0.
    QTest::newRow("same version") << QByteArray(QUORVANE_VERSION) << false << "matches" << 0;
    // A newer version gives 10, with or without a download.
    QTest::newRow("newer") << QByteArray("99.0") << false << "matches" << 10;
    QTest::newRow("newer, downloaded and checked") << QByteArray("99.0") << true << "matches" << 10;
    // A published checksum that differs fails the run with 1.
    QTest::newRow("newer, checksum differs") << QByteArray("99.0") << true << "differs" << 1;
    QTest::newRow("newer, no checksum published") << QByteArray("99.0") << true << "none" << 10;
    // An empty value puts no page at all, and the missing page is a failure, 1.
    QTest::newRow("no page") << QByteArray() << false << "matches" << 1;
    // - stands for a page without a Version line.
    QTest::newRow("a page without a version") << QByteArray("-") << false << "matches" << 1;
}

void TestCli::checkUpdate()
{
    QFETCH(QByteArray, published);
    QFETCH(bool, download);
    QFETCH(QString, sum);
    QFETCH(int, exitCode);
    HttpServer server;
    const QByteArray program("new program");
    // For differs and none, 64 a characters: hex in form but not the program's digest; for none it
    // is left out of the page anyway.
    const QByteArray checksum =
        sum == u"matches" ? QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex()
                          : QByteArray(64, 'a');
    if (!published.isEmpty())
        server.put("ftp/media/firmware/Quorvane.txt",
                   (published == "-" ? QByteArray() : meta("Version", published)) +
                       meta("FileName", "../../quorvane-99.deb") +
                       meta("DownloadURL", server.base().toUtf8() + "/q.deb") +
                       (sum == u"none" ? QByteArray() : meta("SHA256", checksum)));
    server.put("q.deb", program);
    QTemporaryDir into;
    QStringList arguments{"--server", server.base(), "check-update", "--json"};
    if (download) // a folder: the file keeps the page's name
        arguments << "--download" << into.path();
    const Run r = run(arguments);
    // On failure the message shows stderr.
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
    const QJsonObject json = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // The JSON object carries the same code as the exit status.
    QCOMPARE(json[QStringLiteral("exitCode")].toInt(), exitCode);
    if (published == "-")
        QVERIFY2(r.err.contains(QStringLiteral("the page names no version")), qPrintable(r.err));
    if (download) { // the server's name, reduced to a bare name, inside the folder given
        // The ../../ in FileName is dropped, leaving quorvane-99.deb inside the folder given.
        const QFileInfo saved(into.filePath(QStringLiteral("quorvane-99.deb")));
        if (sum == u"differs") {
            QVERIFY(!saved.exists()); // a download that does not check out is not kept
            QVERIFY2(r.err.contains(QStringLiteral("differs from the published one")),
                     qPrintable(r.err));
            return;
        }
        QCOMPARE(saved.size(), program.size());
        // verified is true only when a published checksum matched.
        QCOMPARE(json[QStringLiteral("verified")].toBool(), sum == u"matches");
        if (sum == u"none")
            QVERIFY2(r.err.contains(QStringLiteral("not verified")), qPrintable(r.err));
    }
}

void TestCli::hostileServers_data()
{
    // check-update --download keep.bin against servers that misbehave: the file there stays as
    // it was, byte for byte, nothing is left beside it, and the run fails saying why.
    QTest::addColumn<QString>("pagePrefix"); // before the page's path on the server
    QTest::addColumn<QString>("download");   // the page's DownloadURL, on the server
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("said");
    // said is a fragment of the reason on stderr; each row ends with exit 1.
    QTest::newRow("download answers 404") << ""
                                          << "/status/404/q.deb" << QStringList() << "404";
    // The redirect's target is percent-encoded in the path; the run fails showing the 302 instead
    // of following it.
    QTest::newRow("download redirected to a local file")
        << ""
        << "/redirect/file:%2F%2F%2Fetc%2Fpasswd" << QStringList() << "(302: ";
    QTest::newRow("download cut short") << ""
                                        << "/short/q.deb" << QStringList() << "closed";
    // The page is capped at 65,536 bytes.
    QTest::newRow("a page that never ends")
        << "/endless"
        << "/q.deb" << QStringList() << "the page is longer than 65,536 bytes";
    // PageTimeOut=1 limits the page's arrival to 1 s.
    QTest::newRow("a page that drips") << "/drip/400"
                                       << "/q.deb" << QStringList{"-o", "Global.PageTimeOut=1"}
                                       << "the page did not arrive within 1 s";
    // DownloadStallTimeOut=1: less than 1 KiB in 1 s counts as a stall.
    QTest::newRow("a download that drips")
        << ""
        << "/drip/200/q.deb" << QStringList{"-o", "Global.DownloadStallTimeOut=1"}
        << "less than 1 KiB arrived in 1 s";
}

void TestCli::hostileServers()
{
    QFETCH(QString, pagePrefix);
    QFETCH(QString, download);
    QFETCH(QStringList, options);
    QFETCH(QString, said);
    HttpServer server;
    // The page points its DownloadURL at the row's path on the same server.
    server.put("ftp/media/firmware/Quorvane.txt",
               meta("Version", "99.0") + meta("FileName", "q.deb") +
                   meta("DownloadURL", server.base().toUtf8() + download.toUtf8()));
    server.put("q.deb", "the new program");
    QTemporaryDir into;
    const QString keep = into.filePath("keep.bin");
    writeTestFile(keep, "the file before");
    // options come first, since -o is a program option.
    const Run r = run(options + QStringList{"--server", server.base() + pagePrefix, "check-update",
                                            "--download", keep});
    QVERIFY2(r.exitCode == 1, qPrintable(r.err));
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    QFile file(keep);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // keep.bin still holds its old bytes after every kind of failure.
    QCOMPARE(file.readAll(), QByteArray("the file before"));
    // Hidden is included, so a leftover dot file beside keep.bin would show up.
    QCOMPARE(QDir(into.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.bin"});
}

void TestCli::downloadTargets_data()
{
    // Where a download goes. A name the server chose never makes a hidden file, and never
    // replaces an entry that is there (a symbolic link included) without --force; a FILE named
    // by the user is the user's word to replace it.
    QTest::addColumn<QString>("command");   // check-update or firmware-download
    QTest::addColumn<QByteArray>("served"); // the page's FileName
    QTest::addColumn<QString>("output");    // DIR/ or a file name in the folder
    QTest::addColumn<QString>("name");      // the name the download takes in the folder
    QTest::addColumn<QString>("there");     // what is at that name before: "", file, link
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("exitCode");
    // row lets each case read as one call, with its values in column order.
    const auto row = [](const char *tag, const char *command, const char *served,
                        const char *output, const char *name, const char *there, bool force,
                        int exitCode) {
        QTest::newRow(tag) << command << QByteArray(served) << output << name << there << force
                           << exitCode;
    };
    row("update, new name", "check-update", "q.deb", "DIR/", "q.deb", "", false, 10);
    // The leading dot is dropped, so the name is not hidden.
    row("update, hidden name", "check-update", ".bashrc", "DIR/", "bashrc", "", false, 10);
    // Only the last part of a path is kept.
    row("update, a path as its name", "check-update", "/etc/passwd", "DIR/", "passwd", "", false,
        10);
    // An existing file at the chosen name is refused with 4 unless --force is given.
    row("update, the name is taken", "check-update", "q.deb", "DIR/", "q.deb", "file", false, 4);
    row("update, the name is taken, --force", "check-update", "q.deb", "DIR/", "q.deb", "file",
        true, 10);
    // A link at the name counts as taken too.
    row("update, a link at the name", "check-update", "q.deb", "DIR/", "q.deb", "link", false, 4);
    row("update, a link at the name, --force", "check-update", "q.deb", "DIR/", "q.deb", "link",
        true, 10);
    // A file named by the user is replaced without --force.
    row("update, a file named", "check-update", "q.deb", "mine.deb", "mine.deb", "file", false, 10);
    // .. leaves no usable name: exit 1, and the folder stays empty.
    row("update, dots only", "check-update", "..", "DIR/", "", "", false, 1);
    // firmware-download appends .zip, so the taken name is n2fw.n2.zip.
    row("firmware, the name is taken", "firmware-download", "n2fw.n2", "DIR/", "n2fw.n2.zip",
        "file", false, 4);
    // .n2 loses its dot and gets .zip.
    row("firmware, hidden name", "firmware-download", ".n2", "DIR/", "n2.zip", "", false, 0);
    row("firmware, a file named", "firmware-download", "n2fw.n2", "fw.zip", "fw.zip", "file", false,
        0);
}

void TestCli::downloadTargets()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, served);
    QFETCH(QString, output);
    QFETCH(QString, name);
    QFETCH(QString, there);
    QFETCH(bool, force);
    QFETCH(int, exitCode);
    HttpServer server;
    const QByteArray content("the new file");
    server.put("new.bin", content);
    const QByteArray url = server.base().toUtf8() + "/new.bin";
    // The same FileName and URL are published on the update page and the n2 list, so either
    // command meets the row's name.
    server.put("ftp/media/firmware/Quorvane.txt",
               meta("Version", "99.0") + meta("FileName", served) + meta("DownloadURL", url));
    server.put("ftp/media/firmware/n2.txt", meta("FileVersion", "2.0") + meta("FileName", served) +
                                                meta("FileSize", "100") + meta("DownloadURL", url));
    QTemporaryDir into;
    QTemporaryDir elsewhere;
    const QString taken = into.filePath(name);
    const QString linked = elsewhere.filePath("target");
    if (there == u"file")
        writeTestFile(taken, "the file before");
    // The link's target lives in another folder, so writing through the link would change a file
    // outside into.
    if (there == u"link") {
        writeTestFile(linked, "the link's file");
        QVERIFY(QFile::link(linked, taken));
    }
    QStringList arguments{"--server", server.base(), command};
    if (command == u"firmware-download")
        arguments << "--model"
                  << "K2+"
                  << "-o";
    else
        arguments << "--download";
    // DIR/ becomes the folder with a trailing slash; any other output is a file name inside it.
    arguments << (output == u"DIR/" ? into.path() + '/' : into.filePath(output));
    if (force)
        arguments << "--force";
    const Run r = run(arguments);
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
    // 0 for firmware-download and 10 for a newer update both mean a file was saved.
    const bool saved = exitCode == 0 || exitCode == 10;
    if (saved) {
        QFile file(taken);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(taken));
        QCOMPARE(file.readAll(), content);
        QVERIFY(!QFileInfo(taken).isSymLink()); // a link there is replaced, not followed
    } else if (exitCode == 4) {
        // Refused: the message names the existing entry and the --force way past it.
        QVERIFY2(r.err.contains(QStringLiteral("already exists")) &&
                     r.err.contains(QStringLiteral("--force")),
                 qPrintable(r.err));
        QFile before(taken);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // The old content is still readable at the name, through the link when there is one.
        QCOMPARE(before.readAll(),
                 QByteArray(there == u"link" ? "the link's file" : "the file before"));
    }
    // The link's own file is never written through, and nothing else is left in the folder.
    if (there == u"link") {
        QFile target(linked);
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("the link's file"));
    }
    // System is included, so a link left at the name would be listed; the folder holds the
    // expected name alone, or nothing for the dots-only row.
    QCOMPARE(QDir(into.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             name.isEmpty() ? QStringList() : QStringList{name});
}

void TestCli::ctrlCDuringADownload()
{
    // Ctrl+C while the update downloads: the program ends by SIGINT, and neither the file nor
    // anything of its partial data is left in the folder.
    HttpServer server;
    // 4 MiB served through the /slow/ path, so the download is still running when the text
    // appears.
    server.put("big.bin", QByteArray(4 * 1024 * 1024, 'B'));
    server.put("ftp/media/firmware/Quorvane.txt",
               meta("Version", "99.0") + meta("FileName", "q.deb") +
                   meta("DownloadURL", server.base().toUtf8() + "/slow/big.bin"));
    QTemporaryDir into;
    bool signalled = false;
    TerminalRun terminal;
    // The signal goes once Downloading update is on stderr.
    terminal.watch = [&](qint64 pid, const TerminalRun::Result &soFar) {
        if (!signalled && soFar.err.contains("Downloading update")) {
            signalled = true;
            ::kill(pid_t(pid), SIGINT);
        }
    };
    const TerminalRun::Result r =
        terminal.run(FCli, {"--settings", FSettings, "--server", server.base(), "check-update",
                            "--download", into.path() + '/'});
    QVERIFY(signalled);
    QCOMPARE(r.signal, SIGINT);
    // Nothing at all is left in the folder, hidden and special entries included.
    QCOMPARE(QDir(into.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

void TestCli::serverTextOnTheTerminal()
{
    // Control characters a server sends (a window title, a screen wipe) reach neither the
    // terminal nor a plain listing as they are; JSON carries them in its own escapes.
    HttpServer server;
    // A version text with escape sequences and a BEL inside it.
    const QByteArray hostile("3.10\x1b]0;pwned\x07\x1b[2J");
    server.put("ftp/media/firmware/Quorvane.txt",
               meta("Version", "99" + hostile) + meta("FileName", "q.deb") +
                   meta("DownloadURL", "http://127.0.0.1:9/q.deb"));
    // The n2 list carries the same text as its version, and a tab inside the file name.
    server.put("ftp/media/firmware/n2.txt", meta("FileVersion", hostile) +
                                                meta("FileName", "n2\tfw.n2") +
                                                meta("FileSize", "100"));
    // A reason phrase with an escape sequence, served for the 404 run below.
    server.put("phrase", "Not Found\x1b[2J");
    // clean rejects every C0 control except newline and tab, and DEL as well.
    const auto clean = [](const QString &text) {
        return std::none_of(text.begin(), text.end(), [](QChar c) {
            return (c.unicode() < 0x20 && c != u'\n' && c != u'\t') || c.unicode() == 0x7f;
        });
    };

    const Run update = run({"--server", server.base(), "check-update"});
    QCOMPARE(update.exitCode, 10);
    QVERIFY2(clean(update.err), qPrintable(update.err));
    QVERIFY2(update.err.contains(QStringLiteral("Version 993.10\\u001B]0;pwned\\u0007\\u001B[2J")),
             qPrintable(update.err));

    const Run list = run({"--server", server.base(), "firmware-list"});
    QVERIFY2(clean(list.out) && clean(list.err), qPrintable(list.out + list.err));
    const QString line = list.out.section(u'\n', 0, 0);
    QCOMPARE(line.count(u'\t'), 4); // the tab in the file name is no column
    QCOMPARE(line.section(u'\t', 2, 2), QStringLiteral("n2\\u0009fw.n2"));

    const Run json = run({"--server", server.base(), "firmware-list", "--json"});
    QVERIFY(clean(json.out));
    const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QVERIFY(!rows.isEmpty());
    // JSON escapes the characters in its own text, so the parsed value equals the bytes served.
    QCOMPARE(rows.first()[QStringLiteral("version")].toString(), QString::fromLatin1(hostile));

    // The server's reason phrase for the 404 is shown escaped too.
    const Run failed = run({"--server", server.base() + "/reason/404/phrase", "check-update"});
    QCOMPARE(failed.exitCode, 1);
    QVERIFY2(clean(failed.err) && failed.err.contains(QStringLiteral("Not Found\\u001B[2J")),
             qPrintable(failed.err));
}

void TestCli::languageOfTheMessages_data()
{
    // LANGUAGE, LC_ALL, LANG, --json; the catalogue expected ("" for English)
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("json");
    QTest::addColumn<QString>("language");
    // The three values go to LANGUAGE, LC_ALL and LANG, in that order.
    QTest::newRow("LANG") << QStringList{"", "", "de_DE.UTF-8"} << false << "de";
    // LANGUAGE is a priority list; pt_BR is skipped for having no catalogue, and fr comes next.
    QTest::newRow("LANGUAGE list, first with a catalogue")
        << QStringList{"pt_BR:fr:de", "", "de_DE.UTF-8"} << false << "fr";
    QTest::newRow("zh_CN") << QStringList{"", "", "zh_CN.UTF-8"} << false << "zh_CN";
    // LC_ALL=C gives English even with LANGUAGE set.
    QTest::newRow("LC_ALL=C") << QStringList{"de", "C", "de_DE.UTF-8"} << false << "";
    // --json keeps the messages in English.
    QTest::newRow("--json stays English") << QStringList{"", "", "de_DE.UTF-8"} << true << "";
}

void TestCli::languageOfTheMessages()
{
    QFETCH(QStringList, environment);
    QFETCH(bool, json);
    QFETCH(QString, language);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const char *names[] = {"LANGUAGE", "LC_ALL", "LANG"};
    // Empty values are inserted as they are, so each variable is set, empty or not.
    for (int i = 0; i < 3; ++i)
        env.insert(QLatin1String(names[i]), environment.at(i));
    // LC_MESSAGES is removed, so it cannot pick the language.
    env.remove(QStringLiteral("LC_MESSAGES"));
    QProcess process;
    process.setProcessEnvironment(env);
    // An unknown model gives a usage error with a known text.
    QStringList arguments{"--settings", FSettings,   "send", "--model", "nosuchmodel",
                          "--ethernet", "127.0.0.1", "-n",   "--file",  writeFile("fw.tfw", "x")};
    if (json)
        arguments << QStringLiteral("--json");
    process.start(FCli, arguments);
    QVERIFY(process.waitForFinished(20000));
    const QString err = QString::fromUtf8(process.readAllStandardError());

    // The text as the catalogue beside the program has it.
    Translation::setCatalogueFolders({QFileInfo(FCli).absolutePath() + QLatin1String("/locale")});
    // For a translated row the catalogue must exist and be selected before tr is asked.
    QVERIFY(language.isEmpty() || Translation::select(language).translated);
    const QString expected =
        Texts::tr("no printer model is named '%1'; 'quorvane-cli models' lists them")
            .arg(QStringLiteral("nosuchmodel"));
    // Back to no selection and no folders, so later tests see the English text.
    Translation::select(QString());
    Translation::setCatalogueFolders({});
    QVERIFY2(err.contains(expected), qPrintable(err + QLatin1String(" / ") + expected));
    // A translated row must differ from the English text, or the comparison above proves nothing.
    QVERIFY(language.isEmpty() || !expected.startsWith(QLatin1String("no printer model")));
}

void TestCli::helpAndUsageErrorsInTheUserLanguage()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    // runGerman returns stdout and stderr of one run with LANG set to German and no --settings.
    const auto runGerman = [&](const QStringList &arguments) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(FCli, arguments);
        process.waitForFinished(20000);
        return std::pair{QString::fromUtf8(process.readAllStandardOutput()),
                         QString::fromUtf8(process.readAllStandardError())};
    };
    const auto [helpOut, helpErr] = runGerman({"--help"});
    const auto [usageOut, usageErr] = runGerman({"send", "--bogus"});
    const auto [manual, manualErr] = runGerman({"--generate-manual"});

    Translation::setCatalogueFolders({QFileInfo(FCli).absolutePath() + QLatin1String("/locale")});
    // The German catalogue must be found beside the program.
    QVERIFY(Translation::select(QStringLiteral("de")).translated);
    // Three lines of the help text, taken from the catalogue.
    const QStringList help{Texts::tr("errors only, no progress"), Texts::tr("wrong usage"),
                           Texts::tr("send a firmware, bootloader or PPP file to a printer")};
    // The usage error and its pointer to send --help.
    const QStringList usage{Texts::tr("unknown option '%1'").arg(QStringLiteral("--bogus")),
                            Texts::tr("Try 'quorvane-cli %1--help'.").arg(QStringLiteral("send "))};
    // Back to no selection and no folders for later tests.
    Translation::select(QString());
    Translation::setCatalogueFolders({});

    QVERIFY(help.first() != QLatin1String("errors only, no progress")); // German, not English
    for (const QString &text : help)
        QVERIFY2(helpOut.contains(text), qPrintable(text + QLatin1String(" in: ") + helpOut));
    for (const QString &text : usage)
        QVERIFY2(usageErr.contains(text), qPrintable(text + QLatin1String(" in: ") + usageErr));
    // The manual page is made in English whatever the language of the build.
    QVERIFY(manual.contains(QLatin1String("errors only, no progress")));
    // and no German text appears in it.
    QVERIFY(!manual.contains(help.first()));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, enough for QProcess and sockets.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
