/*
 * Uses a socket pair to carry the three termination signals from their handler to the event loop.
 * The handler writes one byte to one end, and a QSocketNotifier on the other end emits
 * terminationRequested() from the event loop. The global pair is filled before the handlers go in.
 * The destructor restores default handling before it closes the descriptors.
 */
#include "platform/terminationwatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tunetrawl {

namespace {
// The one place a signal handler can reach; written before the handlers are installed.
int g_signalFds[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &byte, 1);
}
} // namespace

TerminationWatcher::TerminationWatcher(QObject *parent) : QObject(parent)
{
    // Without the pair no handler is installed, and the signals keep their default effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatcher::onReadable);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

TerminationWatcher::~TerminationWatcher()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    for (int &fd : g_signalFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationWatcher::onReadable()
{
    char byte = 0;
    // Drains the byte this signal wrote so that the notifier does not fire again for it.
    [[maybe_unused]] const ssize_t n = ::read(g_signalFds[1], &byte, 1);
    Q_EMIT terminationRequested();
}

} // namespace tunetrawl
