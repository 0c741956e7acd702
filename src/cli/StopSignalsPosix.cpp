#include "cli/StopSignals.h"

#include <QtGlobal>

#ifndef Q_OS_WIN

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A signal handler may do next to nothing; it writes the signal's number
// into a pipe that the event loop watches (the self-pipe way).
int g_wakeWrite = -1;

void OnStopSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (write(g_wakeWrite, &byte, 1) < 0) {
        // A full pipe already holds a request; one is enough.
    }
    errno = savedErrno;
}

} // namespace

struct StopSignals::Watch {
    int pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    struct sigaction previous[std::size(kStopSignals)] = {};
    struct sigaction previousPipe = {};
};

StopSignals::StopSignals(QObject* parent) : QObject(parent), m_watch(std::make_unique<Watch>())
{
    Watch& watch = *m_watch;
    if (::pipe(watch.pipe) != 0)
        qFatal("framewright-batch: cannot watch for Ctrl-C: no pipe");
    for (const int end : watch.pipe) {
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
        fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    g_wakeWrite = watch.pipe[1];

    watch.notifier = std::make_unique<QSocketNotifier>(watch.pipe[0], QSocketNotifier::Read);
    connect(watch.notifier.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        int received = 0;
        while (read(m_watch->pipe[0], &byte, 1) == 1)
            received = byte;
        if (received != 0)
            emit stopRequested(128 + received);
    });

    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], &action, &watch.previous[i]);
    // Progress piped into a reader that has gone away ("| head") must not
    // end the program while its encoder goes on writing a file.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &watch.previousPipe);
}

StopSignals::~StopSignals()
{
    Watch& watch = *m_watch;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], &watch.previous[i], nullptr);
    sigaction(SIGPIPE, &watch.previousPipe, nullptr);
    watch.notifier.reset();
    g_wakeWrite = -1;
    close(watch.pipe[0]);
    close(watch.pipe[1]);
}

#endif
