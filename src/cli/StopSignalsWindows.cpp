#include "cli/StopSignals.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

#include <QMetaObject>
#include <QPointer>

#include <windows.h>

namespace {

// The console calls its control handler on a thread of its own; the
// request is queued to the object's thread.
QPointer<StopSignals> g_receiver;

BOOL WINAPI OnConsoleControl(DWORD type)
{
    // Ctrl-C is reported as a shell reports it on other systems; closing
    // the console or ending the session as SIGTERM is.
    const int exitStatus = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT ? 130 : 143;
    if (StopSignals* receiver = g_receiver.data()) {
        QMetaObject::invokeMethod(
            receiver, [receiver, exitStatus] { emit receiver->stopRequested(exitStatus); }, Qt::QueuedConnection);
    }
    return TRUE;
}

} // namespace

struct StopSignals::Watch {
};

StopSignals::StopSignals(QObject* parent) : QObject(parent), m_watch(std::make_unique<Watch>())
{
    g_receiver = this;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

StopSignals::~StopSignals()
{
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    g_receiver = nullptr;
}

#endif
