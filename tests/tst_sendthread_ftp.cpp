// The FTP transport against a real FTP server on loopback (pyftpdlib, started by the fixture).

#include "fixtures/ftpserver.h"
#include "sendrecorder.h"
#include "testfiles.h"
#include "transfer/sendthread.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 257) & 0xff);
    return bytes;
}

} // namespace

class TestSendThreadFtp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void uploadInPassiveMode();
    void uploadInActiveMode();
    void pppLogsInAsFtpprint();
    void loginRefused_data();
    void loginRefused();
    void refusedUploadIsAFailure_data();
    void refusedUploadIsAFailure();
    void nothingSentBeforeTheUpload_data();
    void nothingSentBeforeTheUpload();
    void nameReachesTheServerAsItIs();
    void secondRequestLogsInAgain();
    void noServer();
    void serverStopsAnswering();
    void cancelDuringUpload();

private:
    void send(const FtpServer &server, const QString &file, const QString &user = "ftpadmin",
              const QString &password = "quoll", bool passive = true);
    QString writeFile(const QString &name, const QByteArray &bytes);

    QTemporaryDir *FDir = nullptr;
    TSendThread *FThread = nullptr;
    SendRecorder *FRecorder = nullptr;
};

void TestSendThreadFtp::init()
{
    FDir = new QTemporaryDir;
    FThread = new TSendThread;
    FRecorder = new SendRecorder(*FThread);
    FThread->start();
}

void TestSendThreadFtp::cleanup()
{
    delete FThread;
    delete FRecorder;
    delete FDir;
}

QString TestSendThreadFtp::writeFile(const QString &name, const QByteArray &bytes)
{
    return writeTestFile(FDir->filePath(name), bytes);
}

void TestSendThreadFtp::send(const FtpServer &server, const QString &file, const QString &user,
                             const QString &password, bool passive)
{
    SendProperties p = FThread->properties();
    p.Kind = PortKind::Ftp;
    p.PortType = QStringLiteral("FTP");
    p.IPAddress = QStringLiteral("127.0.0.1");
    p.IPPort = QString::number(server.port());
    p.FtpUserName = user;
    p.FtpPassword = password;
    p.FtpPassive = passive;
    p.FileName = file;
    FThread->setProperties(p);
    FThread->Send();
}

void TestSendThreadFtp::uploadInPassiveMode()
{
    // Login, PWD, binary upload under the bare name into the login folder, QUIT; the file
    // arrives byte for byte, with progress reports up to the whole.
    FtpServer server;
    const QByteArray content = patternBytes(3 * 1024 * 1024 + 17);
    send(server, writeFile("fw.tfw", content));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 20000);
    QCOMPARE(FRecorder->results, QList<qint64>{0});
    QVERIFY(server.waitForCommand("QUIT", 5000));
    const QStringList commands = server.commands();
    qsizetype at = -1;
    for (const char *expected : {"USER ftpadmin", "PASS", "PWD", "TYPE I", "STOR fw.tfw", "QUIT"}) {
        const qsizetype found = commands.indexOf(QLatin1String(expected), at + 1);
        QVERIFY2(found > at, qPrintable(QLatin1String(expected) + " in " + commands.join(", ")));
        at = found;
    }
    QVERIFY(commands.contains("EPSV") || commands.contains("PASV"));
    QCOMPARE(server.stored("fw.tfw"), content);
    QCOMPARE(FRecorder->steps,
             (QList<SendStep>{SendStep::Connecting, SendStep::Connected, SendStep::FileStarted,
                              SendStep::FileSent, SendStep::Closed}));
    QVERIFY(!FRecorder->progress.isEmpty());
    QCOMPARE(FRecorder->progress.last(), (QPair<qint64, qint64>{content.size(), content.size()}));
    for (const auto &[total, sent] : std::as_const(FRecorder->progress))
        QCOMPARE(total, content.size());

    // A name that an address would have to escape is stored as it is.
    send(server, writeFile("fw #1 %2.tfw", "odd name"));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 20000);
    QCOMPARE(FRecorder->results, (QList<qint64>{0, 0}));
    QCOMPARE(server.stored("fw #1 %2.tfw"), QByteArray("odd name"));
}

void TestSendThreadFtp::uploadInActiveMode()
{
    FtpServer server;
    send(server, writeFile("fw.tfw", patternBytes(100000)), "ftpadmin", "quoll", false);
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 20000);
    QCOMPARE(FRecorder->results, QList<qint64>{0});
    const QStringList commands = server.commands();
    QVERIFY2(
        std::any_of(commands.begin(), commands.end(),
                    [](const QString &c) { return c.startsWith("EPRT") || c.startsWith("PORT"); }),
        qPrintable(commands.join(", ")));
    QVERIFY(!commands.contains("EPSV") && !commands.contains("PASV"));
    QCOMPARE(server.stored("fw.tfw").size(), 100000);
}

void TestSendThreadFtp::pppLogsInAsFtpprint()
{
    FtpServer server;
    send(server, writeFile("idra.ppp", "ppp"), "ftpprint", "tulse");
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 20000);
    QCOMPARE(FRecorder->results, QList<qint64>{0});
    QVERIFY(server.commands().contains("USER ftpprint"));
    QCOMPARE(server.stored("idra.ppp"), QByteArray("ppp"));
}

void TestSendThreadFtp::loginRefused_data()
{
    QTest::addColumn<FtpServer::Mode>("mode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("cause");
    // 3 is the refused login (530) only; the server's other refusals are failures with its words,
    // and with nothing sent.
    QTest::newRow("wrong password") << FtpServer::Mode::Normal << "wrong" << qint64(3) << "";
    QTest::newRow("server busy") << FtpServer::Mode::Busy << "quoll" << qint64(1)
                                 << "the server answered 421";
}

void TestSendThreadFtp::loginRefused()
{
    QFETCH(FtpServer::Mode, mode);
    QFETCH(QString, password);
    QFETCH(qint64, code);
    QFETCH(QString, cause);
    FtpServer server(mode);
    send(server, writeFile("fw.tfw", "data"), "ftpadmin", password);
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 20000);
    QTest::qWait(100);
    QCOMPARE(FRecorder->results, QList<qint64>{code}); // one result, nothing after it
    QVERIFY(!server.commands().contains("STOR fw.tfw"));
    const SendReport report = FRecorder->reports.at(0);
    QVERIFY2(cause.isEmpty() ? report.cause.isEmpty() : report.cause.startsWith(cause),
             qPrintable(report.cause));
    QVERIFY(!report.cause.contains(password)); // no password in any text
    // A refused login still ends the session in order (a busy server has closed it itself).
    if (code == 3)
        QVERIFY(server.waitForCommand("QUIT", 5000));
    QCOMPARE(report.unreachable, code == 1);
    QVERIFY(!report.reachedPrinter);
}

void TestSendThreadFtp::refusedUploadIsAFailure_data()
{
    QTest::addColumn<bool>("passive");
    QTest::newRow("passive") << true;
    QTest::newRow("active") << false;
}

void TestSendThreadFtp::refusedUploadIsAFailure()
{
    // A server that refuses the upload: a failure, not a finished transfer; the printer refused
    // the file before any byte of it went out, and the cause is that refusal (not an earlier
    // remark of the client's, as active mode makes some).
    QFETCH(bool, passive);
    FtpServer server(FtpServer::Mode::RefuseStore);
    send(server, writeFile("fw.tfw", patternBytes(50000)), "ftpadmin", "quoll", passive);
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 20000);
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    QCOMPARE(FRecorder->reports.at(0).cause,
             QStringLiteral("the printer refused the file: 552 Storage refused."));
    QVERIFY(FRecorder->reports.at(0).refused);
    QVERIFY(!FRecorder->reports.at(0).reachedPrinter);
}

void TestSendThreadFtp::nothingSentBeforeTheUpload_data()
{
    QTest::addColumn<FtpServer::Mode>("mode");
    QTest::newRow("no greeting") << FtpServer::Mode::Silent;
    QTest::newRow("a greeting that is not FTP") << FtpServer::Mode::Garbage;
    QTest::newRow("no answer to the login") << FtpServer::Mode::MuteLogin;
}

void TestSendThreadFtp::nothingSentBeforeTheUpload()
{
    // The server does not get as far as the upload: no byte of the file went out, so the
    // update failed with nothing sent (safe to try again), after the step time.
    QFETCH(FtpServer::Mode, mode);
    FtpServer server(mode);
    SendProperties p = FThread->properties();
    p.FtpStepTimeOut = 1000;
    FThread->setProperties(p);
    send(server, writeFile("fw.tfw", patternBytes(4096)));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 20000);
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    const SendReport report = FRecorder->reports.at(0);
    QVERIFY2(report.unreachable, qPrintable(report.cause));
    QVERIFY(!report.reachedPrinter);
    QCOMPARE(report.bytesSent, 0);
    QVERIFY(!report.cause.isEmpty());
    QVERIFY(!report.hint.isEmpty());
    QVERIFY(!server.commands().contains("STOR fw.tfw"));
}

void TestSendThreadFtp::nameReachesTheServerAsItIs()
{
    // Characters that a client might read as its own (";type=a" asks for text mode, "%" starts
    // an escape) reach the server as they are, in a binary upload.
    FtpServer server;
    const QByteArray content = patternBytes(70000);
    for (const char *name : {"fw;type=a.tfw", "fw%41 #1.tfw"}) {
        const int before = FRecorder->requestsDone;
        send(server, writeFile(QString::fromLatin1(name), content));
        QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, before + 1, 20000);
        QCOMPARE(FRecorder->results.last(), 0);
        QVERIFY(server.commands().contains(QStringLiteral("STOR ") + QLatin1String(name)));
        QCOMPARE(server.stored(QString::fromLatin1(name)), content);
    }
    QVERIFY(server.commands().contains("TYPE I"));
    QVERIFY(!server.commands().contains("TYPE A"));
}

void TestSendThreadFtp::secondRequestLogsInAgain()
{
    FtpServer server;
    send(server, writeFile("a.tfw", "first"));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 20000);
    send(server, writeFile("b.tfw", "second"));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 20000);
    QCOMPARE(FRecorder->results, (QList<qint64>{0, 0}));
    QVERIFY(server.waitForCommand("QUIT", 5000));
    QCOMPARE(server.commands().count("USER ftpadmin"), 2);
    QCOMPARE(server.commands().count("QUIT"), 2);
    QCOMPARE(server.stored("b.tfw"), QByteArray("second"));
}

void TestSendThreadFtp::noServer()
{
    QTcpServer probe; // a port that was free a moment ago and has no listener now
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    SendProperties p;
    p.Kind = PortKind::Ftp;
    p.PortType = QStringLiteral("FTP");
    p.IPAddress = QStringLiteral("127.0.0.1");
    p.IPPort = QString::number(port);
    p.FtpUserName = QStringLiteral("ftpadmin");
    p.FtpPassword = QStringLiteral("quoll");
    p.FileName = writeFile("fw.tfw", "data");
    FThread->setProperties(p);
    QElapsedTimer timer;
    timer.start();
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QVERIFY(timer.elapsed() < 10000);
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    QVERIFY(FRecorder->reports.at(0).unreachable);
    QCOMPARE(FRecorder->reports.at(0).cause, QStringLiteral("connection refused"));
}

void TestSendThreadFtp::serverStopsAnswering()
{
    // Mid-upload the server takes nothing more: after the step time without progress (15 s;
    // 2 s here), 1.
    FtpServer server(FtpServer::Mode::Stall);
    QElapsedTimer timer;
    timer.start();
    SendProperties p = FThread->properties();
    p.FtpStepTimeOut = 2000;
    FThread->setProperties(p);
    send(server, writeFile("fw.tfw", patternBytes(32 * 1024 * 1024)));
    QVERIFY(server.waitForCommand("STALL", 10000));
    const qint64 stalledAt = timer.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 30000);
    QVERIFY2(timer.elapsed() - stalledAt >= 1500 && timer.elapsed() - stalledAt < 20000,
             qPrintable(QString::number(timer.elapsed() - stalledAt)));
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    QVERIFY(FRecorder->reports.at(0).reachedPrinter);
    QCOMPARE(FRecorder->reports.at(0).cause, QStringLiteral("the printer took no data for 2 s"));
}

void TestSendThreadFtp::cancelDuringUpload()
{
    // The upload hangs mid-way; a cancel ends it within a second as a cancel, and the next
    // request goes through.
    FtpServer stalled(FtpServer::Mode::Stall);
    send(stalled, writeFile("big.tfw", patternBytes(32 * 1024 * 1024)));
    QVERIFY(stalled.waitForCommand("STALL", 10000));
    QTRY_VERIFY_WITH_TIMEOUT(!FRecorder->progress.isEmpty(), 5000);
    QElapsedTimer timer;
    timer.start();
    FThread->Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 5000);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(FRecorder->results, QList<qint64>{2});

    FtpServer server;
    send(server, writeFile("next.tfw", "next"));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 20000);
    QCOMPARE(FRecorder->results, (QList<qint64>{2, 0}));
    QCOMPARE(server.stored("next.tfw"), QByteArray("next"));
}

QTEST_GUILESS_MAIN(TestSendThreadFtp)
#include "tst_sendthread_ftp.moc"
