/*
 * Turns SIGINT, SIGTERM and SIGHUP into the Qt signal signalled, through a socket pair: the C
 * handler writes the signal number as one byte into one end, and a QSocketNotifier on the other
 * end wakes the event loop, which reads the byte. The pair and the saved earlier actions are
 * file-scope globals, so they serve one notifier at a time. The destructor puts the earlier
 * actions back and closes both ends. endBy makes the process end by the signal itself, with that
 * signal's default action.
 */
#include "cli/signalnotifier.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pair[2] = {-1, -1};
constexpr int Handled[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_before[std::size(Handled)];

extern "C" void onSignal(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // write is async-signal-safe; if the byte cannot be written it is lost, and errno is restored
    // so the interrupted code sees its own value.
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &byte, 1);
    errno = saved;
}

} // namespace

SignalNotifier::SignalNotifier(QObject *parent)
    : QObject(parent)
{
    // If the pair cannot be made, no handler is installed and the three signals keep their earlier
    // actions.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0)
        return;
    ::fcntl(g_pair[0], F_SETFL, O_NONBLOCK);
    ::fcntl(g_pair[1], F_SETFL, O_NONBLOCK);
    FNotifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &SignalNotifier::readSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND; // the next one takes its default action
    for (size_t i = 0; i < std::size(Handled); ++i) {
        ::sigaction(Handled[i], nullptr, &g_before[i]);
        // A signal that was ignored when the program started stays ignored, so a run started with
        // SIGHUP ignored is not ended by a hangup.
        if (g_before[i].sa_handler != SIG_IGN)
            ::sigaction(Handled[i], &action, nullptr);
    }
}

SignalNotifier::~SignalNotifier()
{
    for (size_t i = 0; i < std::size(Handled); ++i)
        ::sigaction(Handled[i], &g_before[i], nullptr);
    delete FNotifier;
    for (int &fd : g_pair) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

int SignalNotifier::descriptor() const
{
    return g_pair[1];
}

int SignalNotifier::takePending()
{
    unsigned char byte = 0;
    // A signal number fits in one byte, and no handled signal is 0, so 0 means that nothing is
    // pending.
    return ::read(g_pair[1], &byte, 1) == 1 ? int(byte) : 0;
}

void SignalNotifier::endBy(int signalNumber)
{
    std::fflush(nullptr);
    // The default action is restored and the signal unblocked so that raise ends the process at
    // once, with the status the shell reads as "killed by signal".
    std::signal(signalNumber, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signalNumber);
    std::_Exit(128 + signalNumber); // not reached: the default action ends the program
}

void SignalNotifier::readSignal()
{
    if (const int signalNumber = takePending())
        emit signalled(signalNumber);
}
