// The send thread over raw TCP, against the printer emulator on loopback.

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
    void cancelInCommandPhase();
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
    QCOMPARE(FRecorder->lParams, QList<qint64>{0});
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
    QVERIFY(sinceCancel.elapsed() < 2000);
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

void TestSendThreadTcp::cancelInCommandPhase()
{
    // Cancel during the pause after ESC t: the command connection closes at once, -2 is
    // reported for it, and the file phase runs as usual.
    const QByteArray content = patternBytes(5000);
    prepare(UpdateCommand, writeFile("fw.n2", content), FPrinter->port(), 3000);
    FThread->Send();
    QVERIFY(FPrinter->waitForBytes(2, 5000));

    QElapsedTimer sinceCancel;
    sinceCancel.start();
    FThread->Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QVERIFY2(sinceCancel.elapsed() < 2000, "the cancel waited for the pause");
    QVERIFY(FPrinter->waitForClosedConnections(2, 5000));

    const auto connections = FPrinter->connections();
    QCOMPARE(connections.size(), 2);
    QCOMPARE(connections.at(0).data, QByteArray("\x1b\x74")); // the command never went out
    QCOMPARE(connections.at(1).data, content);
    QCOMPARE(FRecorder->results, (QList<qint64>{-2, 0}));
    QCOMPARE(FRecorder->progress, expectedProgress(5000));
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
    QVERIFY(timer.elapsed() < 1000);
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
    QVERIFY(timer.elapsed() < 2000);
    QTest::qWait(100); // pending notifications were dropped with their receiver
}

QTEST_GUILESS_MAIN(TestSendThreadTcp)
#include "tst_sendthread_tcp.moc"
