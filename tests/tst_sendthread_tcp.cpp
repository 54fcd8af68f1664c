// The send thread over raw TCP, against the printer emulator on loopback.

#include "fixtures/fulllistener.h"
#include "fixtures/printeremulator.h"
#include "sendrecorder.h"
#include "testfiles.h"
#include "transfer/sendthread.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray UpdateCommand("q17;6914\r\n");

QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

QList<QPair<qint64, qint64>> expectedProgress(qint64 size)
{
    QList<QPair<qint64, qint64>> pairs;
    for (qint64 sent = 0; sent < size;) {
        sent = qMin(size, sent + 4096);
        pairs.append({size, sent});
    }
    return pairs;
}

} // namespace

class TestSendThreadTcp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandAndFile();
    void fileOnly_data();
    void fileOnly();
    void cancelInFilePhase();
    void cancelInThePause();
    void cancelBeforeTheThreadTakesTheRequest();
    void cancelAtRandomMoments();
    void pauseNeverShorter_data();
    void pauseNeverShorter();
    void connectTimeOut();
    void stallTimeOut();
    void fileChangesDuringSend_data();
    void fileChangesDuringSend();
    void sendWhileBusyGivesOneMoreRequest();
    void failures_data();
    void failures();
    void cancelAllWhileIdle();
    void cancelAllDuringTransferEndsThread();
    void ownerDestroyedWhileSending();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    void prepare(const QByteArray &command, const QString &fileName, quint16 port,
                 int escTimeOut = 100);

    QTemporaryDir *FDir = nullptr;
    PrinterEmulator *FPrinter = nullptr;
    TSendThread *FThread = nullptr;
    SendRecorder *FRecorder = nullptr;
};

void TestSendThreadTcp::init()
{
    FDir = new QTemporaryDir;
    FPrinter = new PrinterEmulator;
    FThread = new TSendThread;
    FRecorder = new SendRecorder(*FThread);
    FThread->start();
}

void TestSendThreadTcp::cleanup()
{
    delete FThread; // CancelAll and wait
    delete FRecorder;
    delete FPrinter;
    delete FDir;
    FThread = nullptr;
}

QString TestSendThreadTcp::writeFile(const QString &name, const QByteArray &bytes)
{
    return writeTestFile(FDir->filePath(name), bytes);
}

void TestSendThreadTcp::prepare(const QByteArray &command, const QString &fileName, quint16 port,
                                int escTimeOut)
{
    SendProperties p = FThread->properties();
    p.PortType = QStringLiteral("IP");
    p.IPAddress = QStringLiteral("127.0.0.1");
    p.IPPort = QString::number(port);
    p.Command = command;
    p.FileName = fileName;
    p.ESCtTimeOut = escTimeOut;
    FThread->setProperties(p);
}

void TestSendThreadTcp::commandAndFile()
{
    const QByteArray content = patternBytes(5000);
    prepare(UpdateCommand, writeFile("fw.n2", content), FPrinter->port(), 300);
    FThread->Send();
    QVERIFY(FThread->IsSending());
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QVERIFY(!FThread->IsSending());
    QVERIFY(FPrinter->waitForClosedConnections(2, 5000));

    const auto connections = FPrinter->connections();
    QCOMPARE(connections.size(), 2);
    const auto &command = connections.at(0);
    QCOMPARE(command.data, QByteArray("\x1b\x74") + UpdateCommand);
    QVERIFY(command.closedBySender);
    const qint64 pause = command.arrivalOfByte(2) - command.arrivalOfByte(0);
    QVERIFY2(pause >= 280, qPrintable(QStringLiteral("pause was %1 ms").arg(pause)));
    QVERIFY2(pause < 1500, qPrintable(QStringLiteral("pause was %1 ms").arg(pause)));

    const auto &file = connections.at(1);
    QCOMPARE(file.data, content);
    QVERIFY(file.closedBySender);
    QVERIFY(file.acceptedAtMs >= command.closedAtMs - 50);

    QCOMPARE(FRecorder->results, QList<qint64>{0});
    QCOMPARE(FRecorder->progress, expectedProgress(5000));
}

void TestSendThreadTcp::fileOnly_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("empty") << qint64(0);
    QTest::newRow("one byte") << qint64(1);
    QTest::newRow("one chunk exactly") << qint64(4096);
    QTest::newRow("5000 bytes") << qint64(5000);
    QTest::newRow("8192 bytes") << qint64(8192);
    QTest::newRow("1 MiB + 1") << qint64(1024 * 1024 + 1);
}

void TestSendThreadTcp::fileOnly()
{
    QFETCH(qint64, size);
    const QByteArray content = patternBytes(size);
    prepare(QByteArray(), writeFile("fw.kx", content), FPrinter->port());
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QVERIFY(FPrinter->waitForClosedConnections(1, 5000));

    const auto connections = FPrinter->connections();
    QCOMPARE(connections.size(), 1); // no command: no ESC t connection
    QCOMPARE(connections.at(0).data.size(), content.size());
    QCOMPARE(connections.at(0).data, content);
    QVERIFY(connections.at(0).closedBySender);
    QCOMPARE(FRecorder->results, QList<qint64>{0});
    QCOMPARE(FRecorder->progress, expectedProgress(size));
}

void TestSendThreadTcp::cancelInFilePhase()
{
    // The printer does not read: the transfer stalls with data in flight, then the user cancels.
    FPrinter->setReading(false);
    const QByteArray content = patternBytes(32 * 1024 * 1024);
    prepare(QByteArray(), writeFile("big.kx", content), FPrinter->port());
    FThread->Send();
    QTRY_VERIFY_WITH_TIMEOUT(FRecorder->progress.size() > 10, 10000);
    QTest::qWait(100);

    QElapsedTimer sinceCancel;
    sinceCancel.start();
    FThread->Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 5000);
    QVERIFY(sinceCancel.elapsed() < 10000);
    QTest::qWait(200); // nothing else may follow
    QCOMPARE(FRecorder->results, QList<qint64>{-2});
    QVERIFY(FRecorder->progress.last().second < content.size());
    QVERIFY(!FThread->IsSending());
    QVERIFY(!FThread->BreakSend());

    // The thread is ready for the next request.
    FPrinter->setReading(true);
    const QByteArray small = patternBytes(100);
    prepare(QByteArray(), writeFile("small.kx", small), FPrinter->port());
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 10000);
    QCOMPARE(FRecorder->results, (QList<qint64>{-2, 0}));
    QVERIFY(FPrinter->waitForClosedConnections(2, 5000));
    QCOMPARE(FPrinter->connections().at(1).data, small);
}

void TestSendThreadTcp::cancelInThePause()
{
    // Cancel during the pause after ESC t: the command connection closes at once, -2 is the
    // request's one result, and no file phase follows.
    const QByteArray content = patternBytes(5000);
    // A pause of a minute: a cancel that waited for it would not end within the ten seconds.
    prepare(UpdateCommand, writeFile("fw.n2", content), FPrinter->port(), 60000);
    FThread->Send();
    QVERIFY(FPrinter->waitForBytes(2, 5000));
    FThread->Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QVERIFY(FPrinter->waitForClosedConnections(1, 5000));
    QTest::qWait(300); // no second connection may follow

    const auto connections = FPrinter->connections();
    QCOMPARE(connections.size(), 1);
    QCOMPARE(connections.at(0).data, QByteArray("\x1b\x74")); // the command never went out
    QCOMPARE(FRecorder->results, QList<qint64>{-2});
    QVERIFY(FRecorder->progress.isEmpty());

    // The cancel belonged to that request: the next one runs whole.
    prepare(UpdateCommand, writeFile("fw.n2", content), FPrinter->port(), 50);
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 10000);
    QCOMPARE(FRecorder->results, (QList<qint64>{-2, 0}));
}

void TestSendThreadTcp::cancelBeforeTheThreadTakesTheRequest()
{
    // Asked for and cancelled before the thread runs: nothing is sent, one cancel is reported.
    TSendThread thread;
    SendRecorder recorder(thread);
    SendProperties p;
    p.PortType = QStringLiteral("IP");
    p.IPAddress = QStringLiteral("127.0.0.1");
    p.IPPort = QString::number(FPrinter->port());
    p.Command = UpdateCommand;
    p.FileName = writeFile("fw.n2", patternBytes(1000));
    thread.setProperties(p);
    thread.Send();
    thread.Cancel();
    QVERIFY(thread.BreakSend());
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.requestsDone, 1, 5000);
    QCOMPARE(recorder.results, QList<qint64>{-2});
    QVERIFY(!recorder.reports.at(0).reachedPrinter);
    QTest::qWait(200);
    QCOMPARE(FPrinter->connections().size(), 0);
    QVERIFY(!thread.BreakSend());

    // A request that CancelAll ends before the thread took it is reported cancelled as well. On
    // a thread that has not started yet, so that the thread cannot take it between the two calls.
    TSendThread later;
    SendRecorder laterRecorder(later);
    later.setProperties(p);
    later.Send();
    later.CancelAll();
    later.start();
    QVERIFY(later.wait(QDeadlineTimer(5000)));
    QTRY_COMPARE_WITH_TIMEOUT(laterRecorder.requestsDone, 1, 5000);
    QCOMPARE(laterRecorder.results, QList<qint64>{-2});
    QCOMPARE(FPrinter->connections().size(), 0);
}

void TestSendThreadTcp::cancelAtRandomMoments()
{
    // Cancels spread over the end of the pause, the command, the step to the file phase and the
    // start of the file: whatever the moment, a request has one result, -2 unless the file had
    // already gone out whole, and after the cancel no further chunk is written and no new
    // connection is made.
    const QString file = writeFile("fw.n2", patternBytes(4 * 1024 * 1024));
    int cancelled = 0;
    for (int run = 0; run < 24; ++run) {
        PrinterEmulator printer;
        TSendThread thread;
        SendRecorder recorder(thread);
        thread.start();
        SendProperties p;
        p.PortType = QStringLiteral("IP");
        p.IPAddress = QStringLiteral("127.0.0.1");
        p.IPPort = QString::number(printer.port());
        p.Command = UpdateCommand;
        p.FileName = file;
        p.ESCtTimeOut = 20;
        thread.setProperties(p);
        thread.Send();
        QVERIFY(printer.waitForBytes(2, 5000));
        QThread::usleep(10000 + unsigned(run) * 400); // 10 to 19.2 ms after ESC t was seen
        thread.Cancel();
        const qint64 cancelledAt = printer.nowMs();
        const qint64 sentAtCancel = qMax<qint64>(0, thread.takeProgress().second);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.requestsDone, 1, 5000);
        QTest::qWait(50);

        QCOMPARE(recorder.results.size(), 1);
        const qint64 code = recorder.results.first();
        QVERIFY2(code == -2 || code == 0, qPrintable(QString::number(code)));
        const SendReport report = recorder.reports.first();
        if (code == -2) {
            ++cancelled;
            QVERIFY2(report.bytesSent <= sentAtCancel + 2 * 4096,
                     qPrintable(QStringLiteral("%1 sent, %2 at the cancel")
                                    .arg(report.bytesSent)
                                    .arg(sentAtCancel)));
        }
        const auto connections = printer.connections();
        QVERIFY(connections.size() <= 2);
        for (const auto &c : connections)
            QVERIFY(c.acceptedAtMs <= cancelledAt + 5);
        // What the printer's side had acknowledged when the cancel took effect: it has at least
        // that, and no more than was handed over before the cancel.
        if (connections.size() == 2) {
            QVERIFY(printer.waitForClosedConnections(2, 5000));
            const qint64 received = printer.connections().at(1).data.size();
            QVERIFY2(report.bytesSent <= received && received <= sentAtCancel + 2 * 4096,
                     qPrintable(QStringLiteral("%1 received, %2 reported, %3 at the cancel")
                                    .arg(received)
                                    .arg(report.bytesSent)
                                    .arg(sentAtCancel)));
        }
    }
    QVERIFY(cancelled > 0);
}

void TestSendThreadTcp::pauseNeverShorter_data()
{
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("300 ms") << 300;
    QTest::newRow("1000 ms") << 1000;
}

void TestSendThreadTcp::pauseNeverShorter()
{
    // Measured at the printer: the command comes no sooner than the set time after ESC t.
    QFETCH(int, pauseMs);
    prepare(UpdateCommand, QString(), FPrinter->port(), pauseMs);
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QVERIFY(FPrinter->waitForClosedConnections(1, 5000));
    const auto command = FPrinter->connections().at(0);
    QCOMPARE(command.data, QByteArray("\x1b\x74") + UpdateCommand);
    const qint64 pauseUs = command.arrivalOfByteUs(2) - command.arrivalOfByteUs(0);
    QVERIFY2(pauseUs >= pauseMs * 1000, qPrintable(QStringLiteral("%1 us").arg(pauseUs)));
    QVERIFY2(pauseUs < pauseMs * 1000 + 100000, qPrintable(QStringLiteral("%1 us").arg(pauseUs)));
    QVERIFY(FRecorder->results.isEmpty()); // a request without a file has no result
}

void TestSendThreadTcp::connectTimeOut()
{
    FullListener listener;
    prepare(UpdateCommand, writeFile("fw.n2", patternBytes(100)), listener.port());
    SendProperties p = FThread->properties();
    p.ConnectTimeOut = 1000;
    FThread->setProperties(p);
    QElapsedTimer timer;
    timer.start();
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QVERIFY2(timer.elapsed() >= 950 && timer.elapsed() < 10000,
             qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    const SendReport report = FRecorder->reports.at(0);
    QVERIFY(!report.reachedPrinter);
    QVERIFY(report.unreachable);
    QVERIFY2(report.cause.contains(QStringLiteral("timed out after 1 s")),
             qPrintable(report.cause));

    // A cancel ends a connection attempt at once.
    p.ConnectTimeOut = 60000;
    FThread->setProperties(p);
    FThread->Send();
    QTest::qWait(200);
    timer.restart();
    FThread->Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 5000);
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(FRecorder->results, (QList<qint64>{1, -2}));
}

void TestSendThreadTcp::stallTimeOut()
{
    // A printer that accepts and then reads nothing: once the buffers are full, nothing moves,
    // and after the set time the request fails.
    FPrinter->setReading(false);
    prepare(QByteArray(), writeFile("big.kx", patternBytes(64 * 1024 * 1024)), FPrinter->port());
    SendProperties p = FThread->properties();
    p.StallTimeOut = 1000;
    FThread->setProperties(p);
    QElapsedTimer timer;
    timer.start();
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    const SendReport report = FRecorder->reports.at(0);
    QVERIFY(report.reachedPrinter);
    QVERIFY(!report.unreachable);
    QVERIFY2(report.cause.contains(QStringLiteral("the printer took no data for 1 s")),
             qPrintable(report.cause));
}

void TestSendThreadTcp::fileChangesDuringSend_data()
{
    QTest::addColumn<bool>("shrinks");
    QTest::newRow("truncated") << true;
    QTest::newRow("growing") << false;
}

void TestSendThreadTcp::fileChangesDuringSend()
{
    // The size measured at the start is what is sent: a file that ends early fails, bytes added
    // meanwhile are not sent and the progress never passes the whole.
    QFETCH(bool, shrinks);
    const qint64 size = 32 * 1024 * 1024;
    const QString file = writeFile("fw.kx", patternBytes(size));
    FPrinter->setReading(false);
    prepare(QByteArray(), file, FPrinter->port());
    FThread->Send();
    QTRY_VERIFY_WITH_TIMEOUT(!FRecorder->progress.isEmpty(), 10000);
    QFile changed(file);
    QVERIFY(changed.open(QIODevice::ReadWrite));
    if (shrinks)
        QVERIFY(changed.resize(100 * 1024));
    else
        QVERIFY(changed.seek(size) && changed.write(patternBytes(1024 * 1024)) == 1024 * 1024);
    changed.close();
    FPrinter->setReading(true);
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    for (const auto &[total, sent] : std::as_const(FRecorder->progress)) {
        QCOMPARE(total, size);
        QVERIFY(sent <= total);
    }
    if (shrinks) {
        QCOMPARE(FRecorder->results, QList<qint64>{1});
        QVERIFY2(FRecorder->reports.at(0).cause.contains(QStringLiteral("became shorter")),
                 qPrintable(FRecorder->reports.at(0).cause));
    } else {
        QCOMPARE(FRecorder->results, QList<qint64>{0});
        QVERIFY(FPrinter->waitForClosedConnections(1, 5000));
        QCOMPARE(FPrinter->connections().at(0).data.size(), size);
    }
}

void TestSendThreadTcp::sendWhileBusyGivesOneMoreRequest()
{
    FPrinter->setReading(false);
    const QByteArray content = patternBytes(8 * 1024 * 1024);
    prepare(QByteArray(), writeFile("big.kx", content), FPrinter->port());
    FThread->Send();
    QTRY_VERIFY_WITH_TIMEOUT(!FRecorder->progress.isEmpty(), 10000);
    FThread->Send();
    FThread->Send();
    FThread->Send();
    FPrinter->setReading(true);
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 30000);
    QTest::qWait(300);
    QCOMPARE(FRecorder->requestsDone, 2);
    QCOMPARE(FRecorder->results, (QList<qint64>{0, 0}));
    QVERIFY(FPrinter->waitForClosedConnections(2, 5000));
    QCOMPARE(FPrinter->connections().size(), 2);
    QVERIFY(!FThread->IsSending());
}

void TestSendThreadTcp::failures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("connection refused") << QStringLiteral("refused");
    QTest::newRow("refused with a command") << QStringLiteral("refused-command");
    QTest::newRow("printer closes early") << QStringLiteral("closes-early");
    QTest::newRow("file unreadable") << QStringLiteral("no-file");
}

void TestSendThreadTcp::failures()
{
    // Every failure ends the request with exactly one code 1, and the thread stays ready.
    QFETCH(QString, situation);
    quint16 port = FPrinter->port();
    QByteArray command;
    QString fileName = writeFile("fw.kx", patternBytes(16 * 1024 * 1024));
    if (situation.startsWith(u"refused")) {
        QTcpServer probe; // a port that was free a moment ago and has no listener now
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();
        if (situation == u"refused-command")
            command = UpdateCommand;
    } else if (situation == u"closes-early") {
        FPrinter->setCloseAfter(10000);
    } else {
        fileName = FDir->filePath("missing.kx");
    }
    prepare(command, fileName, port);
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QTest::qWait(100);
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    if (situation == u"no-file")
        QCOMPARE(FPrinter->connections().size(), 0);

    FPrinter->setCloseAfter(-1);
    prepare(QByteArray(), writeFile("ok.kx", patternBytes(10)), FPrinter->port());
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 10000);
    QCOMPARE(FRecorder->results, (QList<qint64>{1, 0}));
}

void TestSendThreadTcp::cancelAllWhileIdle()
{
    QTest::qWait(50);
    QVERIFY(!FThread->IsSending());
    QElapsedTimer timer;
    timer.start();
    FThread->CancelAll();
    QVERIFY(FThread->wait(QDeadlineTimer(2000)));
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(FRecorder->results.isEmpty());
}

void TestSendThreadTcp::cancelAllDuringTransferEndsThread()
{
    FPrinter->setReading(false);
    prepare(UpdateCommand, writeFile("big.n2", patternBytes(16 * 1024 * 1024)), FPrinter->port(),
            50);
    FThread->Send();
    QTRY_VERIFY_WITH_TIMEOUT(!FRecorder->progress.isEmpty(), 10000);
    FThread->CancelAll();
    QVERIFY(FThread->wait(QDeadlineTimer(2000)));
    QVERIFY(!FThread->IsSending());
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->results, QList<qint64>{-2}, 2000);
}

void TestSendThreadTcp::ownerDestroyedWhileSending()
{
    // The owner goes away in the middle of a transfer: its destruction ends the thread, and
    // nothing reaches the destroyed owner afterwards.
    FPrinter->setReading(false);
    auto *owner = new QObject;
    auto *thread = new TSendThread(owner);
    int received = 0;
    auto *receiver = new QObject(owner);
    connect(
        thread, &TSendThread::progress, receiver, [&received] { ++received; },
        Qt::QueuedConnection);
    thread->start();
    SendProperties p;
    p.PortType = QStringLiteral("IP");
    p.IPAddress = QStringLiteral("127.0.0.1");
    p.IPPort = QString::number(FPrinter->port());
    p.FileName = writeFile("big.kx", patternBytes(16 * 1024 * 1024));
    thread->setProperties(p);
    thread->Send();
    QTRY_VERIFY_WITH_TIMEOUT(received > 0, 10000);
    QElapsedTimer timer;
    timer.start();
    delete owner;
    QVERIFY(timer.elapsed() < 10000);
    QTest::qWait(100); // pending notifications were dropped with their receiver
}

QTEST_GUILESS_MAIN(TestSendThreadTcp)
#include "tst_sendthread_tcp.moc"
