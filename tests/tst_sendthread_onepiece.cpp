// The send thread's one-piece path (serial, parallel and USB ports) against a port that records
// what it is given.

#include "sendrecorder.h"
#include "testfiles.h"
#include "transfer/sendthread.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// What the recording port saw, shared between the send thread and the test.
struct PortLog
{
    QMutex mutex;
    int opens = 0;
    int closes = 0;
    QList<QByteArray> writes;
    bool failOpen = false;
    bool failWrites = false;
    int writeDelayMs = 0;

    QList<QByteArray> written()
    {
        QMutexLocker lock(&mutex);
        return writes;
    }
};

class RecordingPort : public PortWriter
{
public:
    explicit RecordingPort(PortLog &log)
        : FLog(log)
    {}
    ~RecordingPort() override
    {
        QMutexLocker lock(&FLog.mutex);
        ++FLog.closes;
    }
    bool isOpen() const override { return FOpen; }
    bool write(const QByteArray &bytes) override
    {
        int delay = 0;
        {
            QMutexLocker lock(&FLog.mutex);
            if (FLog.failWrites) {
                FOpen = false; // a failed device write closes the port
                return false;
            }
            FLog.writes.append(bytes);
            delay = FLog.writeDelayMs;
        }
        QThread::msleep(delay);
        return true;
    }

private:
    PortLog &FLog;
    bool FOpen = true;
};

} // namespace

class TestSendThreadOnePiece : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandAndFile_data();
    void commandAndFile();
    void portCannotBeOpened();
    void writeFails();
    void cancelDuringWrite();
    void unreadableFile();
    void cancelBeforeTheFile();

private:
    void sendAndWait(const QByteArray &command, const QString &fileName,
                     const std::function<void()> &meanwhile = {});
    QString writeFile(const QByteArray &bytes);

    QTemporaryDir *FDir = nullptr;
    PortLog *FLog = nullptr;
    TSendThread *FThread = nullptr;
    SendRecorder *FRecorder = nullptr;
};

void TestSendThreadOnePiece::init()
{
    FDir = new QTemporaryDir;
    FLog = new PortLog;
    FThread = new TSendThread;
    FThread->setPortWriterFactory([log = FLog](const SendProperties &p, QString *) {
        QMutexLocker lock(&log->mutex);
        ++log->opens;
        if (log->failOpen || p.PortType != u"/dev/ttyTEST")
            return std::unique_ptr<PortWriter>();
        return std::unique_ptr<PortWriter>(new RecordingPort(*log));
    });
    FRecorder = new SendRecorder(*FThread);
    FThread->start();
}

void TestSendThreadOnePiece::cleanup()
{
    delete FThread;
    delete FRecorder;
    delete FLog;
    delete FDir;
}

QString TestSendThreadOnePiece::writeFile(const QByteArray &bytes)
{
    return writeTestFile(FDir->filePath("fw.kx"), bytes);
}

void TestSendThreadOnePiece::sendAndWait(const QByteArray &command, const QString &fileName,
                                         const std::function<void()> &meanwhile)
{
    SendProperties p = FThread->properties();
    p.PortType = QStringLiteral("/dev/ttyTEST");
    p.Command = command;
    p.FileName = fileName;
    FThread->setProperties(p);
    FThread->Send();
    if (meanwhile)
        meanwhile();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
}

void TestSendThreadOnePiece::commandAndFile_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("command and file") << QByteArray("q17;6914\r\n") << QByteArray(5000, 'F');
    QTest::newRow("file only") << QByteArray() << QByteArray(70000, 'G');
    QTest::newRow("empty file") << QByteArray("q17;6914\r\n") << QByteArray();
}

void TestSendThreadOnePiece::commandAndFile()
{
    // The command, then the whole file in one write, with one progress report ahead of it.
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, content);
    sendAndWait(command, writeFile(content));

    QList<QByteArray> expected;
    if (!command.isEmpty())
        expected << command;
    if (!content.isEmpty())
        expected << content;
    QCOMPARE(FLog->written(), expected);
    QCOMPARE(FLog->opens, 1);
    QCOMPARE(FLog->closes, 1); // closed at the end of the request
    QCOMPARE(FRecorder->results, QList<qint64>{0});
    if (content.isEmpty())
        QVERIFY(FRecorder->progress.isEmpty());
    else
        QCOMPARE(FRecorder->progress,
                 (QList<QPair<qint64, qint64>>{{content.size(), content.size()}}));
}

void TestSendThreadOnePiece::portCannotBeOpened()
{
    FLog->failOpen = true;
    sendAndWait("cmd", writeFile("data"));
    QCOMPARE(FLog->opens, 2); // at the request's start and once more for the file
    QCOMPARE(FRecorder->results, QList<qint64>{1});

    // The thread stays ready, and the next request opens the port afresh.
    FLog->failOpen = false;
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 10000);
    QCOMPARE(FRecorder->results, (QList<qint64>{1, 0}));
}

void TestSendThreadOnePiece::writeFails()
{
    FLog->failWrites = true;
    sendAndWait(QByteArray(), writeFile("data"));
    QVERIFY(FLog->written().isEmpty()); // the port closed itself: ESC t cannot follow
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    QCOMPARE(FRecorder->progress.size(), 1);

    // A refused update-mode command: 1 at once, and the file does not go without it (the port
    // is not opened a second time for it).
    sendAndWait("cmd", writeFile("data"));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 10000);
    QCOMPARE(FRecorder->results, (QList<qint64>{1, 1}));
    QCOMPARE(FLog->opens, 2);
    QCOMPARE(FRecorder->progress.size(), 1);
    QVERIFY(FLog->written().isEmpty());
}

void TestSendThreadOnePiece::cancelDuringWrite()
{
    // The write is not interrupted; ESC t and code 2 follow it.
    FLog->writeDelayMs = 500;
    const QByteArray content(1000, 'C');
    SendProperties p = FThread->properties();
    p.PortType = QStringLiteral("/dev/ttyTEST");
    p.FileName = writeFile(content);
    FThread->setProperties(p);
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FLog->written().size(), 1, 5000);
    FThread->Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QCOMPARE(FLog->written(), (QList<QByteArray>{content, QByteArray("\x1b\x74")}));
    QCOMPARE(FRecorder->results, QList<qint64>{2});
}

void TestSendThreadOnePiece::unreadableFile()
{
    // Found before the port is opened: not even the update-mode command goes out.
    sendAndWait("cmd", FDir->filePath("missing.kx"));
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    QVERIFY(FLog->written().isEmpty());
    QCOMPARE(FLog->opens, 0);
    QVERIFY(FRecorder->reports.at(0).cause.contains(QStringLiteral("missing.kx")));
}

void TestSendThreadOnePiece::cancelBeforeTheFile()
{
    // A cancel while the command is written: no byte of the file follows, only ESC t and 2.
    FLog->writeDelayMs = 500;
    sendAndWait("cmd", writeFile(QByteArray(1000, 'F')), [this] {
        QTRY_COMPARE_WITH_TIMEOUT(FLog->written().size(), 1, 5000);
        FThread->Cancel();
    });
    QCOMPARE(FLog->written(), (QList<QByteArray>{"cmd", QByteArray("\x1b\x74")}));
    QCOMPARE(FRecorder->results, QList<qint64>{2});
    QVERIFY(FRecorder->progress.isEmpty());
}

QTEST_GUILESS_MAIN(TestSendThreadOnePiece)
#include "tst_sendthread_onepiece.moc"
