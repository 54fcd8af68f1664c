#include "deviceport_posix.h"

#include "translation/tr.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int MsPerByte = 10; // the write allowance of a serial port
constexpr int MsPerWrite = 1000;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString refused(const QString &setting)
{
    return Texts::tr("the port refused %1").arg(setting);
}

QString parityText(quint8 parity)
{
    switch (parity) {
    case 0:
        return Texts::tr("no parity");
    case 1:
        return Texts::tr("odd parity");
    case 2:
        return Texts::tr("even parity");
    case 3:
        return Texts::tr("mark parity");
    case 4:
        return Texts::tr("space parity");
    default:
        return Texts::tr("parity %1").arg(parity);
    }
}

QString stopBitsText(quint8 stopBits)
{
    return stopBits == 0   ? Texts::tr("1 stop bit")
           : stopBits == 1 ? Texts::tr("1.5 stop bits")
           : stopBits == 2 ? Texts::tr("2 stop bits")
                           : Texts::tr("stop bits %1").arg(stopBits);
}

speed_t speedConstant(quint32 baud)
{
    switch (baud) {
    case 50:
        return B50;
    case 75:
        return B75;
    case 110:
        return B110;
    case 134:
        return B134;
    case 150:
        return B150;
    case 200:
        return B200;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 1800:
        return B1800;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 921600:
        return B921600;
    default:
        return B0;
    }
}

// A lock file of the UUCP kind (/run/lock/LCK..ttyS0) that a live process holds. Its first
// number is the process: "  1234" alone, or followed by more lines or words.
bool lockedByLockFile(const QString &device)
{
    const QString canonical = QFileInfo(device).canonicalFilePath();
    const QString name =
        QStringLiteral("LCK..") + QFileInfo(canonical.isEmpty() ? device : canonical).fileName();
    for (const char *folder : {"/run/lock/", "/var/lock/"}) {
        QFile lock(QLatin1String(folder) + name);
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        const QByteArray first = lock.read(128).simplified().split(' ').value(0);
        bool ok = false;
        const qint64 pid = first.toLongLong(&ok);
        if (ok && pid > 0 && pid != ::getpid() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
            return true;
    }
    return false;
}

// What a user refused access to a device may do: join the group that owns it (dialout for the
// serial ports of most systems), or ask for it.
QString accessHint(const QByteArray &path)
{
    struct stat info
    {};
    if (::stat(path.constData(), &info) == 0 && info.st_gid != 0 && (info.st_mode & S_IWGRP)) {
        group entry{};
        group *owner = nullptr;
        char buffer[4096];
        if (::getgrgid_r(info.st_gid, &entry, buffer, sizeof buffer, &owner) == 0 && owner)
            return Texts::tr("add yourself to the group %1 (then log in again), or ask the "
                             "administrator")
                .arg(QString::fromLocal8Bit(owner->gr_name));
    }
    return Texts::tr("ask the administrator for access to %1").arg(QString::fromLocal8Bit(path));
}

// SIGPIPE stays away from this thread while it writes: a FIFO whose reader has gone makes the
// write fail (EPIPE) instead of ending the program.
class NoPipeSignal
{
public:
    NoPipeSignal()
    {
        sigemptyset(&FPipe);
        sigaddset(&FPipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &FPipe, &FBefore);
    }
    ~NoPipeSignal()
    {
        // A SIGPIPE raised meanwhile is taken before the old mask comes back.
        const timespec now{0, 0};
        while (::sigtimedwait(&FPipe, nullptr, &now) == SIGPIPE) {
        }
        ::pthread_sigmask(SIG_SETMASK, &FBefore, nullptr);
    }

private:
    sigset_t FPipe;
    sigset_t FBefore;
};

class DevicePort : public PortWriter
{
public:
    DevicePort(int fd, bool exclusiveSet, const SendProperties &properties,
               LineSettingsApplier *applier)
        : FFd(fd)
        , FTerminal(::isatty(fd) == 1)
        , FExclusiveSet(exclusiveSet)
        , FProperties(properties)
        , FApplier(applier)
    {}

    ~DevicePort() override { closeNow(); }

    bool isOpen() const override { return FFd >= 0; }
    QString errorString() const override { return FError; }

    QString errorHint() const override { return FHint; }

    bool write(const QByteArray &bytes, const Taken &taken) override
    {
        if (FFd < 0)
            return false;
        FHint.clear();
        if (FTerminal) {
            // Before every write, as the settings may have changed; a refused setting writes
            // nothing and leaves the port open.
            const auto problem =
                FApplier ? FApplier->apply(FFd, FProperties) : applyLineSettings(FFd, FProperties);
            if (problem) {
                FError = *problem;
                FHint = Texts::tr("choose line settings that the port can do");
                return false;
            }
        }
        // What the device has taken: what left its queue (a terminal's output queue counts as
        // not taken yet).
        const auto tell = [&](qint64 written) {
            int queued = 0;
            if (FTerminal && ::ioctl(FFd, TIOCOUTQ, &queued) != 0)
                queued = 0;
            const qint64 now = qMax<qint64>(0, written - queued);
            if (taken && now > FTaken)
                taken(now);
            FTaken = qMax(FTaken, now);
            return now;
        };
        FTaken = 0;
        const NoPipeSignal noPipeSignal;
        // A serial port has its allowance for the whole write; another device fails only when
        // it takes nothing for the stall time.
        const qint64 allowance = qint64(bytes.size()) * MsPerByte + MsPerWrite;
        const QDeadlineTimer deadline =
            FTerminal ? QDeadlineTimer(allowance) : QDeadlineTimer(QDeadlineTimer::Forever);
        QDeadlineTimer stall = FTerminal ? QDeadlineTimer(QDeadlineTimer::Forever)
                                         : QDeadlineTimer(FProperties.StallTimeOut);
        qsizetype done = 0;
        bool saidReady = false; // the last poll reported room
        while (done < bytes.size()) {
            const ssize_t n = ::write(FFd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                tell(done);
                if (!FTerminal)
                    stall = QDeadlineTimer(FProperties.StallTimeOut);
                saidReady = false;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                const int error = errno;
                tell(done);
                return fail(error == EPIPE ? Texts::tr("the reading side went away")
                                           : systemError(error));
            }
            if (deadline.hasExpired() || stall.hasExpired())
                return fail(timedOut(tell(done), bytes.size(), allowance));
            // Some devices (a parallel port) report room they do not have: after such a report a
            // short pause, so that the loop does not spin. A device that tells the truth (a
            // terminal, a pty) never pauses.
            if (saidReady)
                ::usleep(2000);
            const QDeadlineTimer &sooner = FTerminal ? deadline : stall;
            pollfd fd{FFd, POLLOUT, 0};
            saidReady =
                ::poll(&fd, 1, int(std::clamp<qint64>(sooner.remainingTime(), 0, 1000))) > 0;
        }
        // A serial port has taken the bytes only once they have left its queue.
        if (FTerminal) {
            while (tell(done) < done) {
                if (deadline.hasExpired())
                    return fail(timedOut(FTaken, bytes.size(), allowance));
                ::usleep(2000);
            }
        }
        tell(done);
        return true;
    }

private:
    QString timedOut(qint64 taken, qint64 total, qint64 allowance) const
    {
        return FTerminal ? Texts::tr("the port took %1 of %2 bytes within %3 s")
                               .arg(taken)
                               .arg(total)
                               .arg(double(allowance) / 1000.0)
                         : Texts::tr("the port took %1 of %2 bytes, then nothing for %3 s")
                               .arg(taken)
                               .arg(total)
                               .arg(FProperties.StallTimeOut / 1000.0);
    }

    // A failed write closes the port at once: what is still queued is dropped, so that the
    // close does not wait for it.
    bool fail(const QString &error)
    {
        FError = error;
        if (FTerminal)
            ::tcflush(FFd, TCOFLUSH);
        closeNow();
        return false;
    }

    void closeNow()
    {
        if (FFd < 0)
            return;
        if (FExclusiveSet)
            ::ioctl(FFd, TIOCNXCL);
        ::flock(FFd, LOCK_UN);
        ::close(FFd);
        FFd = -1;
    }

    int FFd;
    bool FTerminal;
    bool FExclusiveSet; // exclusive mode is ours to clear
    SendProperties FProperties;
    LineSettingsApplier *FApplier;
    QString FError;
    QString FHint;
    qint64 FTaken = 0; // bytes of the running write that the device took
};

} // namespace

std::optional<QString> applyLineSettings(int fd, const SendProperties &p)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return Texts::tr("the line settings cannot be read: %1").arg(systemError(errno));
    const speed_t speed = speedConstant(p.BaudRate);
    if (speed == B0)
        return refused(Texts::tr("%1 baud").arg(p.BaudRate));
    tcflag_t size = 0;
    switch (p.ByteSize) {
    case 5:
        size = CS5;
        break;
    case 6:
        size = CS6;
        break;
    case 7:
        size = CS7;
        break;
    case 8:
        size = CS8;
        break;
    default:
        return refused(Texts::tr("%1 data bits").arg(p.ByteSize));
    }
    tcflag_t parity = 0;
    switch (p.Parity) {
    case 0:
        break;
    case 1:
        parity = PARENB | PARODD;
        break;
    case 2:
        parity = PARENB;
        break;
    case 3:
        parity = PARENB | PARODD | CMSPAR;
        break; // mark
    case 4:
        parity = PARENB | CMSPAR;
        break; // space
    default:
        return refused(parityText(p.Parity));
    }
    // Two stop bits; with five data bits the same setting gives one and a half.
    tcflag_t stop = 0;
    if (p.StopBits == 2 || (p.StopBits == 1 && p.ByteSize == 5))
        stop = CSTOPB;
    else if (p.StopBits != 0)
        return refused(
            Texts::tr("%1 with %2 data bits").arg(stopBitsText(p.StopBits)).arg(p.ByteSize));
    // The bytes as they are, and nothing the printer sends echoed back into them; flow control
    // stays as the driver has it.
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    t.c_cflag |= size | parity | stop;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    if (::tcsetattr(fd, TCSANOW, &t) != 0)
        return refused(
            Texts::tr("%1 baud, %2 data bits, %3, %4 (%5)")
                .arg(p.BaudRate)
                .arg(p.ByteSize)
                .arg(parityText(p.Parity), stopBitsText(p.StopBits), systemError(errno)));
    // What the device keeps is what counts: a driver may drop a setting it cannot do.
    termios now{};
    if (::tcgetattr(fd, &now) != 0)
        return Texts::tr("the line settings cannot be read: %1").arg(systemError(errno));
    if (::cfgetospeed(&now) != speed)
        return refused(Texts::tr("%1 baud").arg(p.BaudRate));
    if ((now.c_cflag & CSIZE) != size)
        return refused(Texts::tr("%1 data bits").arg(p.ByteSize));
    if ((now.c_cflag & (PARENB | PARODD | CMSPAR)) != parity)
        return refused(parityText(p.Parity));
    if ((now.c_cflag & CSTOPB) != stop)
        return refused(stopBitsText(p.StopBits));
    if ((now.c_oflag & OPOST) || (now.c_lflag & ECHO))
        return refused(Texts::tr("raw output"));
    return std::nullopt;
}

std::unique_ptr<PortWriter> openDevicePort(const SendProperties &properties, PortOpenError *error,
                                           LineSettingsApplier *applier)
{
    const QString device = properties.PortType;
    const auto refuse = [error](const QString &why, const QString &hint) {
        if (error)
            *error = PortOpenError{why, hint};
        return std::unique_ptr<PortWriter>();
    };
    const auto inUse = [&] {
        return refuse(Texts::tr("in use by another program"),
                      Texts::tr("close the program that uses %1, then try again").arg(device));
    };
    const QByteArray path = QFile::encodeName(device);
    if (device.isEmpty())
        return refuse(Texts::tr("no port was chosen"), QString());
    if (lockedByLockFile(device))
        return inUse();
    // Not blocking: a FIFO without a reader is an error, not a wait; a terminal does not wait
    // for its carrier. Never created, never truncated.
    const int fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        switch (why) {
        case EBUSY:
            return inUse();
        case EACCES:
        case EPERM:
            return refuse(Texts::tr("permission denied"), accessHint(path));
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return refuse(why == ENXIO ? Texts::tr("nothing reads from it") : systemError(why),
                          Texts::tr("check the device name and that the printer is connected "
                                    "and switched on"));
        default:
            return refuse(systemError(why), QString());
        }
    }
    const auto refuseOpen = [&](const QString &why, const QString &hint = QString()) {
        ::close(fd);
        return refuse(why, hint);
    };
    // A device or a FIFO, as opened: a file of the same name would be overwritten.
    struct stat info
    {};
    if (::fstat(fd, &info) != 0 || (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode)))
        return refuseOpen(Texts::tr("not a device"),
                          Texts::tr("name the device file of the port, such as /dev/ttyUSB0"));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return inUse();
    }
    bool exclusiveSet = false;
    if (::isatty(fd) == 1) {
        // Exclusive mode that another program set (root's open gets through it) means in use;
        // otherwise it is set, so that no other program opens the port while it is ours.
        int exclusive = 0;
        if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) {
            ::close(fd);
            return inUse();
        }
        exclusiveSet = ::ioctl(fd, TIOCEXCL) == 0;
    }
    return std::make_unique<DevicePort>(fd, exclusiveSet, properties, applier);
}
