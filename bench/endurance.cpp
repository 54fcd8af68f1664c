// quorvane-endurance KIND COUNT: COUNT updates one after the other on one send thread, over raw
// TCP (tcp), the printer's FTP server (ftp) or the print spooler (usb), against peers in other
// processes (a sink that reads everything, pyftpdlib, a private cupsd). Prints this process's
// resident memory, the heap its allocations hold and its open file descriptors after every tenth
// of the run. A run is flat when, after the first tenth, the descriptors do not change, the heap
// in use grows by less than 64 KiB and the resident memory by less than 1 MiB. Exit 0 when every
// update was done and the run was flat.

#include "fixtures/cupsserver.h"
#include "fixtures/pythonserver.h"
#include "testfiles.h"
#include "transfer/sendthread.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// What the program's allocations hold (glibc): against the resident memory, it tells a growing
// heap from memory the allocator keeps.
qint64 heapInUseKiB()
{
    return qint64(mallinfo2().uordblks / 1024);
}

qint64 openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd"))
               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
               .size() -
           1; // the listing's own
}

// A peer process whose output is read and dropped as it comes, so that it grows nothing here.
quint16 startPeer(QProcess &process, const QString &script, const QStringList &arguments,
                  const char *what)
{
    QString output;
    const quint16 port = startPythonServer(process, script, arguments, what, output);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                     [&process] { process.readAllStandardOutput(); });
    QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                     [&process] { process.readAllStandardError(); });
    return port;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString kind = arguments.value(1);
    const int count = arguments.value(2).toInt();
    if (!QStringList{u"tcp"_qs, u"ftp"_qs, u"usb"_qs}.contains(kind) || count < 10) {
        std::fprintf(stderr, "usage: quorvane-endurance tcp|ftp|usb COUNT (10 or more)\n");
        return 64;
    }

    QTemporaryDir dir;
    const QString file = writeTestFile(dir.filePath(u"fw.n2"_qs), QByteArray(64 * 1024, 'E'));
    QProcess sink;
    QProcess ftp;
    std::unique_ptr<CupsServer> cups;
    SendProperties p;
    p.FileName = file;
    p.ESCtTimeOut = 0;
    if (kind == u"tcp") {
        const quint16 port =
            startPeer(sink, QStringLiteral(QUORVANE_BENCH_DIR "/sink.py"), {}, "sink");
        p.Kind = PortKind::RawTcp;
        p.PortType = QStringLiteral("IP");
        p.IPAddress = QStringLiteral("127.0.0.1");
        p.IPPort = QString::number(port);
        p.Command = QByteArrayLiteral("q17;6914\r\n");
    } else if (kind == u"ftp") {
        QDir().mkpath(dir.filePath(u"ftp"_qs));
        const quint16 port =
            startPeer(ftp, QStringLiteral(QUORVANE_TEST_FIXTURES "/ftpserver.py"),
                      {dir.filePath(u"ftp"_qs), QStringLiteral("normal")}, "FTP server");
        p.Kind = PortKind::Ftp;
        p.PortType = QStringLiteral("FTP");
        p.IPAddress = QStringLiteral("127.0.0.1");
        p.IPPort = QString::number(port);
        p.FtpUserName = QStringLiteral("ftpadmin");
        p.FtpPassword = QStringLiteral("quoll");
    } else {
        const quint16 port =
            startPeer(sink, QStringLiteral(QUORVANE_BENCH_DIR "/sink.py"), {}, "sink");
        cups = std::make_unique<CupsServer>();
        if (!cups->isRunning() ||
            !cups->addPrinter(QStringLiteral("Bench"), QStringLiteral("Maker ZEB6"),
                              QStringLiteral("socket://127.0.0.1:%1").arg(port))) {
            std::fprintf(stderr, "the private CUPS server did not start: %s\n",
                         qPrintable(cups->errorString()));
            return 1;
        }
        p.Kind = PortKind::Usb;
        p.PortType = QStringLiteral("USB");
        p.USBPrinterName = QStringLiteral("Bench");
        p.Command = QByteArrayLiteral("q17;6914\r\n");
    }

    TSendThread thread;
    thread.start();
    int done = 0;
    QString failure;
    QEventLoop loop;
    QObject::connect(
        &thread, &TSendThread::requestDone, &loop,
        [&](const SendReport &report) {
            if (report.code == SendResult::Done)
                ++done;
            else if (failure.isEmpty())
                failure = report.cause.isEmpty() ? QStringLiteral("not done") : report.cause;
            loop.quit();
        },
        Qt::QueuedConnection);

    const int step = count / 10;
    qint64 firstKiB = 0;
    qint64 firstHeapKiB = 0;
    qint64 firstFds = 0;
    qint64 lastKiB = 0;
    qint64 lastHeapKiB = 0;
    qint64 lastFds = 0;
    std::printf("%-8s %10s %14s %6s\n", "updates", "RSS KiB", "heap used KiB", "fds");
    for (int update = 1; update <= count; ++update) {
        thread.setProperties(p);
        thread.Send();
        loop.exec();
        if (update % step != 0)
            continue;
        lastKiB = residentKiB();
        lastHeapKiB = heapInUseKiB();
        lastFds = openDescriptors();
        if (update == step) {
            firstKiB = lastKiB;
            firstHeapKiB = lastHeapKiB;
            firstFds = lastFds;
        }
        std::printf("%-8d %10lld %14lld %6lld\n", update, lastKiB, lastHeapKiB, lastFds);
        std::fflush(stdout);
    }
    thread.shutdown(10000);
    for (QProcess *peer : {&sink, &ftp}) {
        peer->kill();
        peer->waitForFinished(5000);
    }

    const bool flat =
        lastFds == firstFds && lastHeapKiB - firstHeapKiB < 64 && lastKiB - firstKiB < 1024;
    std::printf("%s: %d of %d updates done; after the first tenth: resident %+lld KiB, heap in "
                "use %+lld KiB, descriptors %+lld: %s\n",
                qPrintable(kind), done, count, lastKiB - firstKiB, lastHeapKiB - firstHeapKiB,
                lastFds - firstFds, flat ? "flat" : "NOT flat");
    if (!failure.isEmpty())
        std::printf("first failure: %s\n", qPrintable(failure));
    return done == count && flat ? 0 : 1;
}
