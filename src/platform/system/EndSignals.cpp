#include "EndSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace orv::system {

namespace {

constexpr int kEndSignals[] = { SIGTERM, SIGINT, SIGHUP };

std::atomic<bool> g_taken = false;
// The handler's end of the socket pair; lock-free, so a handler may read it.
std::atomic<int> g_writeFd = -1;
int g_readFd = -1;
struct sigaction g_previous[std::size(kEndSignals)] = {};

void onEndSignal(int number)
{
    // The interrupted code may be about to read errno.
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    const int fd = g_writeFd.load();
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

EndSignals::EndSignals(QObject *parent)
    : QObject(parent)
{
    if (g_taken.exchange(true))
        return;
    // Non-blocking, so a flood of signals can never stop a handler on a full socket.
    int fds[2] = { -1, -1 };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
        g_taken = false;
        return;
    }
    g_writeFd = fds[0];
    g_readFd = fds[1];
    m_notifier = new QSocketNotifier(g_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
        ::sigaction(kEndSignals[i], &action, &g_previous[i]);
}

EndSignals::~EndSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
        ::sigaction(kEndSignals[i], &g_previous[i], nullptr);
    m_notifier->setEnabled(false);
    ::close(g_writeFd.exchange(-1));
    ::close(g_readFd);
    g_readFd = -1;
    g_taken = false;
}

void EndSignals::readSignal()
{
    char byte = 0;
    if (::read(g_readFd, &byte, 1) == 1)
        Q_EMIT endRequested(byte);
}

} // namespace orv::system
