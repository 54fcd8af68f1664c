// The send thread's one-piece path (serial, parallel and USB ports) against a port that records
// what it is given.

#include "sendrecorder.h"
#include "testfiles.h"
#include "transfer/onepiecetransport.h"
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
    qint64 failAfter = -1; // a write takes this many bytes, then fails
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
    bool write(const QByteArray &bytes, const Taken &taken) override
    {
        int delay = 0;
        qint64 failAfter = -1;
        {
            QMutexLocker lock(&FLog.mutex);
            if (FLog.failWrites) {
                FOpen = false; // a failed device write closes the port
                return false;
            }
            failAfter = FLog.failAfter;
            FLog.writes.append(failAfter >= 0 ? bytes.left(failAfter) : bytes);
            delay = FLog.writeDelayMs;
        }
        QThread::msleep(delay);
        if (failAfter >= 0) {
            // In two parts, as a device takes them, then the device goes away.
            if (taken && failAfter > 0) {
                taken(failAfter / 2);
                taken(failAfter);
            }
            FOpen = false;
            return false;
        }
        if (taken)
            taken(bytes.size());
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
    void writeFails_data();
    void writeFails();
    void refusedCommand();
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
    FThread->setPortWriterFactory([log = FLog](const SendProperties &p, PortOpenError *) {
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
    p.Kind = PortKind::Serial;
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
    QByteArray large(int(OnePieceTransport::PieceSize * 5 / 2), 'L');
    for (qsizetype i = 0; i < large.size(); i += 4093)
        large[i] = char(i);
    QTest::newRow("a file of several pieces") << QByteArray("q17;6914\r\n") << large;
}

void TestSendThreadOnePiece::commandAndFile()
{
    // The command, then the file in pieces of PieceSize, in order, reported whole once the
    // port has it.
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, content);
    sendAndWait(command, writeFile(content));

    QList<QByteArray> expected;
    if (!command.isEmpty())
        expected << command;
    for (qsizetype at = 0; at < content.size(); at += OnePieceTransport::PieceSize)
        expected << content.mid(at, OnePieceTransport::PieceSize);
    QCOMPARE(FLog->written(), expected);
    QCOMPARE(FLog->opens, 1);
    QCOMPARE(FLog->closes, 1); // closed at the end of the request
    QCOMPARE(FRecorder->results, QList<qint64>{0});
    if (content.isEmpty()) {
        QVERIFY(FRecorder->progress.isEmpty());
    } else {
        // After each piece but the last, and the whole once the port is finished.
        QList<QPair<qint64, qint64>> progress;
        for (qsizetype at = OnePieceTransport::PieceSize; at < content.size();
             at += OnePieceTransport::PieceSize)
            progress.append({content.size(), at});
        progress.append({content.size(), content.size()});
        QCOMPARE(FRecorder->progress, progress);
    }
}

void TestSendThreadOnePiece::portCannotBeOpened()
{
    FLog->failOpen = true;
    sendAndWait("cmd", writeFile("data"));
    QCOMPARE(FLog->opens, 2); // at the request's start and once more for the file
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    // Nothing was sent: no progress, and the outcome says so, with what to do.
    QVERIFY(FRecorder->progress.isEmpty());
    QVERIFY(FRecorder->reports.at(0).unreachable);
    QCOMPARE(FRecorder->reports.at(0).bytesSent, 0);
    QVERIFY(!FRecorder->reports.at(0).hint.isEmpty());

    // The thread stays ready, and the next request opens the port afresh.
    FLog->failOpen = false;
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 10000);
    QCOMPARE(FRecorder->results, (QList<qint64>{1, 0}));
}

void TestSendThreadOnePiece::writeFails_data()
{
    QTest::addColumn<qint64>("takes");
    QTest::newRow("the port takes nothing") << qint64(0);
    QTest::newRow("the port takes 200,000 bytes") << qint64(200000);
}

void TestSendThreadOnePiece::writeFails()
{
    // The progress counts what the port took, never the whole file; the outcome tells whether
    // anything went out, and how much.
    QFETCH(qint64, takes);
    const qint64 size = 1024 * 1024;
    FLog->failAfter = takes;
    sendAndWait(QByteArray(), writeFile(QByteArray(size, 'D')));
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    const SendReport report = FRecorder->reports.at(0);
    QCOMPARE(report.bytesSent, takes);
    QCOMPARE(report.reachedPrinter, takes > 0);
    QCOMPARE(report.unreachable, takes == 0);
    QVERIFY(!report.cause.isEmpty());
    for (const auto &[total, sent] : std::as_const(FRecorder->progress)) {
        QCOMPARE(total, size);
        QVERIFY(sent <= takes);
    }
    if (takes > 0)
        QCOMPARE(FRecorder->progress.last().second, takes);
    // The port closed itself: ESC t cannot follow.
    QCOMPARE(FLog->written(), QList<QByteArray>{QByteArray(takes, 'D')});
}

void TestSendThreadOnePiece::refusedCommand()
{
    // A refused update-mode command: 1 at once, and the file does not go without it (the port
    // is not opened a second time for it).
    FLog->failWrites = true;
    sendAndWait("cmd", writeFile("data"));
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    QCOMPARE(FLog->opens, 1);
    QVERIFY(FRecorder->progress.isEmpty());
    QVERIFY(FLog->written().isEmpty());
    QVERIFY(FRecorder->reports.at(0).unreachable);
}

void TestSendThreadOnePiece::cancelDuringWrite()
{
    // The write is not interrupted; ESC t and code 2 follow it, and no later piece of a larger
    // file.
    FLog->writeDelayMs = 500;
    const QByteArray content(1000, 'C');
    SendProperties p = FThread->properties();
    p.Kind = PortKind::Serial;
    p.PortType = QStringLiteral("/dev/ttyTEST");
    p.FileName = writeFile(content);
    FThread->setProperties(p);
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FLog->written().size(), 1, 5000);
    FThread->Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QCOMPARE(FLog->written(), (QList<QByteArray>{content, QByteArray("\x1b\x74")}));
    QCOMPARE(FRecorder->results, QList<qint64>{2});

    const QByteArray large(int(OnePieceTransport::PieceSize * 3), 'P');
    p.FileName = writeFile(large);
    FThread->setProperties(p);
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FLog->written().size(), 3, 5000);
    FThread->Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 10000);
    QCOMPARE(FLog->written().mid(2),
             (QList<QByteArray>{large.left(OnePieceTransport::PieceSize), QByteArray("\x1b\x74")}));
    QCOMPARE(FRecorder->results, (QList<qint64>{2, 2}));
}

void TestSendThreadOnePiece::unreadableFile()
{
    // Found before the port is opened: not even the update-mode command goes out.
    sendAndWait("cmd", FDir->filePath("missing.kx"));
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    QVERIFY(FRecorder->reports.at(0).refused);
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
