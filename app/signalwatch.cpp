#include "signalwatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

void onSignal(int signal)
{
    const int savedErrno = errno;
    const char number = char(signal);
    // A full pipe already holds a wake-up: the number may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = savedErrno;
}

} // namespace

SignalWatch::SignalWatch(std::initializer_list<int> watched, QObject *parent)
    : QObject(parent)
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatch::readPending);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : watched) {
        // One ignored from the start stays so (nohup, a shell's background
        // job): whoever started the program asked for that.
        struct sigaction previous = {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN
            && ::sigaction(signal, &action, nullptr) == 0)
            m_signals.append(signal);
    }
}

SignalWatch::~SignalWatch()
{
    for (const int signal : std::as_const(m_signals))
        std::signal(signal, SIG_DFL);
    delete m_notifier;
    for (int &fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void SignalWatch::readPending()
{
    char number = 0;
    while (::read(g_pipe[0], &number, 1) == 1)
        emit caught(number);
}
