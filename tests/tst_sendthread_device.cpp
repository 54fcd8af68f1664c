// Serial and parallel devices: the send thread against a real pseudo-terminal (a serial port to
// the program) and a FIFO (a device written as it is).

#include "fixtures/ptypair.h"
#include "sendrecorder.h"
#include "testfiles.h"
#include "transfer/platform/deviceport_posix.h"
#include "transfer/sendthread.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

const QByteArray UpdateCommand("q17;6914\r\n");

QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + i / 253) & 0xff); // every byte value, \n and \r among them
    return bytes;
}

// Records the line settings applied before each write; a pseudo-terminal cannot keep a parity,
// so they reach it with none.
class RecordingApplier : public LineSettingsApplier
{
public:
    std::optional<QString> apply(int fd, const SendProperties &properties) override
    {
        {
            QMutexLocker lock(&FMutex);
            FApplied << properties;
        }
        SendProperties withoutParity = properties;
        withoutParity.Parity = 0;
        return applyLineSettings(fd, withoutParity);
    }
    QList<SendProperties> applied() const
    {
        QMutexLocker lock(&FMutex);
        return FApplied;
    }

private:
    mutable QMutex FMutex;
    QList<SendProperties> FApplied;
};

} // namespace

class TestSendThreadDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void serialSettingsBeforeEveryWrite();
    void cancelLetsTheWriteFinish();
    void deviceHeldByAnotherProgram();
    void missingDevice();
    void twoRequestsReopenTheDevice();
    void refusedSettingsWriteNothing_data();
    void refusedSettingsWriteNothing();
    void parallelDeviceWrittenAsItIs();
    void fifoWithoutReader();
    void fileIsNotADevice();
    void exclusiveModeOfAnotherProgram();
    void lockFileOfAnotherProgram();
    void writeAllowanceRunsOut();
    void readerOfAFifoGoesAway();
    void rawLineWithoutEcho();

private:
    void send(const QString &device, const QByteArray &command, const QString &file,
              quint32 baud = 9600, quint8 parity = 2);
    QString writeFile(const QByteArray &bytes);
    void expectProgressUpTo(qint64 size);

    QTemporaryDir *FDir = nullptr;
    PtyPair *FPty = nullptr;
    RecordingApplier *FApplier = nullptr;
    std::atomic_int FOpens{0};
    bool FRealSettings = false;
    TSendThread *FThread = nullptr;
    SendRecorder *FRecorder = nullptr;
};

void TestSendThreadDevice::init()
{
    FDir = new QTemporaryDir;
    FPty = new PtyPair;
    FApplier = new RecordingApplier;
    FOpens = 0;
    FRealSettings = false;
    FThread = new TSendThread;
    FThread->setPortWriterFactory([this](const SendProperties &p, PortOpenError *error) {
        ++FOpens;
        return openDevicePort(p, error, FRealSettings ? nullptr : FApplier);
    });
    FRecorder = new SendRecorder(*FThread);
    FThread->start();
}

void TestSendThreadDevice::cleanup()
{
    delete FThread;
    delete FRecorder;
    delete FApplier;
    delete FPty;
    delete FDir;
}

QString TestSendThreadDevice::writeFile(const QByteArray &bytes)
{
    return writeTestFile(FDir->filePath("fw.kx"), bytes);
}

void TestSendThreadDevice::send(const QString &device, const QByteArray &command,
                                const QString &file, quint32 baud, quint8 parity)
{
    SendProperties p;
    p.Kind = PortKind::Serial;
    p.PortType = device;
    p.Command = command;
    p.FileName = file;
    p.BaudRate = baud;
    p.ByteSize = 8;
    p.Parity = parity;
    p.StopBits = 0;
    FThread->setProperties(p);
    FThread->Send();
}

void TestSendThreadDevice::serialSettingsBeforeEveryWrite()
{
    // 9600 baud, 8 data bits, even parity, one stop bit: applied before the command and again
    // before the file; the other end receives the command and the file, byte for byte.
    const QByteArray content = patternBytes(20000);
    send(FPty->path(), UpdateCommand, writeFile(content));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QCOMPARE(FRecorder->results, QList<qint64>{0});
    QVERIFY(FPty->waitForBytes(UpdateCommand.size() + content.size(), 5000));
    QCOMPARE(FPty->received(), UpdateCommand + content);
    const auto applied = FApplier->applied();
    QCOMPARE(applied.size(), 2);
    for (const SendProperties &p : applied) {
        QCOMPARE(p.BaudRate, quint32(9600));
        QCOMPARE(p.ByteSize, quint8(8));
        QCOMPARE(p.Parity, quint8(2));
        QCOMPARE(p.StopBits, quint8(0));
    }
    expectProgressUpTo(content.size());
}

void TestSendThreadDevice::expectProgressUpTo(qint64 size)
{
    // What the device took, in order; the whole file once, at the end.
    QVERIFY(!FRecorder->progress.isEmpty());
    qint64 previous = 0;
    for (const auto &[total, sent] : std::as_const(FRecorder->progress)) {
        QCOMPARE(total, size);
        QVERIFY(sent > previous);
        previous = sent;
    }
    QCOMPARE(FRecorder->progress.last().second, size);
}

void TestSendThreadDevice::cancelLetsTheWriteFinish()
{
    // A slow printer: the write takes a while and the user cancels meanwhile. The write is not
    // interrupted; then ESC t and code 2.
    FPty->setSlowReading(4096);
    const QByteArray content = patternBytes(300 * 1024);
    send(FPty->path(), QByteArray(), writeFile(content));
    QVERIFY(FPty->waitForBytes(8192, 10000));
    FThread->Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 20000);
    QCOMPARE(FRecorder->results, QList<qint64>{2});
    QVERIFY(FPty->waitForBytes(content.size() + 2, 10000));
    QCOMPARE(FPty->received(), content + QByteArray("\x1b\x74"));
}

void TestSendThreadDevice::deviceHeldByAnotherProgram()
{
    // Another program holds the port: the request ends with 1, nothing goes out, and the next
    // request, once the port is free, goes through.
    const int other = ::open(QFile::encodeName(FPty->path()).constData(), O_WRONLY | O_NOCTTY);
    QVERIFY(other >= 0);
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
    send(FPty->path(), UpdateCommand, writeFile("data"));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    const SendReport report = FRecorder->reports.at(0);
    QVERIFY(report.unreachable);
    QVERIFY2(report.cause.contains(QStringLiteral("in use by another program")),
             qPrintable(report.cause));
    ::close(other);

    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 10000);
    QCOMPARE(FRecorder->results, (QList<qint64>{1, 0}));
    QVERIFY(FPty->waitForBytes(UpdateCommand.size() + 4, 5000));
    QCOMPARE(FPty->received(), UpdateCommand + QByteArray("data"));
}

void TestSendThreadDevice::missingDevice()
{
    send(FDir->filePath("ttyGONE"), UpdateCommand, writeFile("data"));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    QVERIFY(FRecorder->reports.at(0).unreachable);
    QVERIFY(!QFileInfo::exists(FDir->filePath("ttyGONE"))); // never created
}

void TestSendThreadDevice::twoRequestsReopenTheDevice()
{
    send(FPty->path(), QByteArray(), writeFile("one"));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    const int afterFirst = FOpens;
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 10000);
    QCOMPARE(FRecorder->results, (QList<qint64>{0, 0}));
    QCOMPARE(FOpens, 2 * afterFirst);
    QVERIFY(FPty->waitForBytes(6, 5000));
    QCOMPARE(FPty->received(), QByteArray("oneone"));
}

void TestSendThreadDevice::refusedSettingsWriteNothing_data()
{
    QTest::addColumn<quint32>("baud");
    QTest::addColumn<quint8>("parity");
    QTest::addColumn<QString>("cause");
    QTest::newRow("baud rate 0") << quint32(0) << quint8(0) << "the port refused 0 baud";
    QTest::newRow("a speed the system has not")
        << quint32(12345) << quint8(0) << "the port refused 12345 baud";
    // A pseudo-terminal cannot keep a parity: the setting read back tells.
    QTest::newRow("even parity on a terminal without it")
        << quint32(9600) << quint8(2) << "the port refused";
}

void TestSendThreadDevice::refusedSettingsWriteNothing()
{
    QFETCH(quint32, baud);
    QFETCH(quint8, parity);
    QFETCH(QString, cause);
    FRealSettings = true;
    send(FPty->path(), UpdateCommand, writeFile("data"), baud, parity);
    if (QByteArray(QTest::currentDataTag()).startsWith("1.5")) {
        SendProperties p = FThread->properties();
        p.StopBits = 1;
        FThread->setProperties(p);
        FThread->Send();
        QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 2, 10000);
        FRecorder->results.removeFirst();
        FRecorder->reports.removeFirst();
    }
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    const SendReport report = FRecorder->reports.at(0);
    QVERIFY2(report.cause.contains(cause), qPrintable(report.cause));
    QVERIFY(!report.reachedPrinter);
    QTest::qWait(100);
    QVERIFY(FPty->received().isEmpty());
}

void TestSendThreadDevice::parallelDeviceWrittenAsItIs()
{
    // Not a terminal: no line settings, the bytes as they are.
    const QString fifo = FDir->filePath("lp0");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray arrived;
    std::thread reader([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            arrived = in.readAll();
    });
    QThread::msleep(100); // the reader is there when the device is opened
    const QByteArray content = patternBytes(200 * 1024);
    send(fifo, UpdateCommand, writeFile(content));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    reader.join();
    QCOMPARE(FRecorder->results, QList<qint64>{0});
    QVERIFY(FApplier->applied().isEmpty());
    QCOMPARE(arrived, UpdateCommand + content);
}

void TestSendThreadDevice::fifoWithoutReader()
{
    const QString fifo = FDir->filePath("lp1");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    send(fifo, QByteArray(), writeFile("data"));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 5000); // no wait for a reader
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    QVERIFY(FRecorder->reports.at(0).cause.contains(QStringLiteral("nothing reads from it")));
}

void TestSendThreadDevice::fileIsNotADevice()
{
    // A file named as the port is left alone, not overwritten.
    const QString notADevice = writeTestFile(FDir->filePath("notes.txt"), "keep me");
    send(notADevice, QByteArray(), writeFile("data"));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 5000);
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    QFile file(notADevice);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void TestSendThreadDevice::exclusiveModeOfAnotherProgram()
{
    // Another program has the terminal in exclusive mode (root's open gets through it, so the
    // mode itself is looked at): in use, and the mode stays the other program's.
    const int other = ::open(QFile::encodeName(FPty->path()).constData(), O_WRONLY | O_NOCTTY);
    QVERIFY(other >= 0);
    QCOMPARE(::ioctl(other, TIOCEXCL), 0);
    send(FPty->path(), QByteArray(), writeFile("data"));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    QVERIFY(FRecorder->reports.at(0).cause.contains(QStringLiteral("in use by another program")));
    int exclusive = 0;
    QCOMPARE(::ioctl(other, TIOCGEXCL, &exclusive), 0);
    QVERIFY(exclusive);
    ::ioctl(other, TIOCNXCL);
    ::close(other);
}

void TestSendThreadDevice::lockFileOfAnotherProgram()
{
    // A lock file of the kind serial programs write, held by a live process: in use.
    const QString lock = QStringLiteral("/run/lock/LCK..") + QFileInfo(FPty->path()).fileName();
    QFile file(lock);
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        QSKIP("the lock folder /run/lock cannot be written here");
    file.write(QByteArray::number(qint64(::getppid())).rightJustified(10) + "\nterm\nhost\n");
    file.close();
    send(FPty->path(), QByteArray(), writeFile("data"));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QFile::remove(lock);
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    QVERIFY(FRecorder->reports.at(0).cause.contains(QStringLiteral("in use by another program")));
}

void TestSendThreadDevice::writeAllowanceRunsOut()
{
    // A printer that takes nothing: 100 bytes have 10 ms a byte and a second more, then the
    // request fails, and the close does not wait for what is queued.
    FPty->setReading(false);
    QVERIFY(FPty->fill() > 0);
    QElapsedTimer timer;
    timer.start();
    send(FPty->path(), QByteArray(), writeFile(patternBytes(100)), 9600, 0);
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    QVERIFY2(
        timer.elapsed() >= 1900 && timer.elapsed() < 15000,
        qPrintable(
            QStringLiteral("%1 ms: %2").arg(timer.elapsed()).arg(FRecorder->reports.at(0).cause)));
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    QVERIFY2(FRecorder->reports.at(0).cause.contains(QStringLiteral("of 100 bytes within 2 s")),
             qPrintable(FRecorder->reports.at(0).cause));
}

void TestSendThreadDevice::readerOfAFifoGoesAway()
{
    // The reading side closes in the middle: the write fails with 1, and the program lives on.
    const QString fifo = FDir->filePath("lp2");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::thread reader([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            in.read(1000); // then gone
    });
    QThread::msleep(100);
    send(fifo, QByteArray(), writeFile(patternBytes(4 * 1024 * 1024)));
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 10000);
    reader.join();
    QCOMPARE(FRecorder->results, QList<qint64>{1});
    QVERIFY2(FRecorder->reports.at(0).cause.contains(QStringLiteral("went away")),
             qPrintable(FRecorder->reports.at(0).cause));
}

void TestSendThreadDevice::rawLineWithoutEcho()
{
    // What the printer sends is not echoed back into the file, and the bytes are not changed on
    // their way out; flow control stays as it was.
    const int fd = ::open(QFile::encodeName(FPty->path()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    termios before{};
    ::tcgetattr(fd, &before);
    before.c_lflag |= ECHO | ICANON;
    before.c_oflag |= OPOST | ONLCR;
    before.c_iflag |= IXON;
    ::tcsetattr(fd, TCSANOW, &before);
    SendProperties p;
    p.BaudRate = 19200;
    p.ByteSize = 8;
    QVERIFY(!applyLineSettings(fd, p));
    termios after{};
    ::tcgetattr(fd, &after);
    ::close(fd);
    QVERIFY(!(after.c_lflag & (ECHO | ICANON)));
    QVERIFY(!(after.c_oflag & OPOST));
    QVERIFY(after.c_iflag & IXON);
    QCOMPARE(::cfgetospeed(&after), speed_t(B19200));
}

QTEST_GUILESS_MAIN(TestSendThreadDevice)
#include "tst_sendthread_device.moc"
