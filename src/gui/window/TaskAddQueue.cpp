/*
 * Wraps an Intake for the window: the constructor gives it the task queue, the encoder path, the
 * probed-inputs table and a getter for the profile extension, then relays its signals. Busy hides
 * the welcome panel, each probe's findings become the last probe, each entered task enables the
 * list commands, and drained and waitingChanged pass straight on.
 */
#include "gui/window/TaskAddQueue.h"

#include "gui/window/TaskListPanel.h"

#include <QWidget>

TaskAddQueue::TaskAddQueue(const TaskListContext& parts, QObject* parent)
    : QObject(parent), m_parts(parts), m_intake(*parts.tasks, parts.encoderPath)
{
    setObjectName(QStringLiteral("TaskAddQueue"));
    const QString* profileExt = parts.profileExt;
    // Read through the pointer at each call, so a profile loaded later gives its extension to
    // files added after it; the pointed-to string must outlive this object.
    m_intake.setProfileExt([profileExt] { return *profileExt; });
    m_intake.setProbedInputs(parts.probedInputs);
    // The welcome panel covers the list until the first file is given.
    connect(&m_intake, &Intake::busyChanged, this, [this](bool busy) {
        if (busy)
            m_parts.panel->welcome()->hide();
    });
    connect(&m_intake, &Intake::probed, this, [this](const QString&, const ProbeFindings& findings) {
        m_lastProbe.duration = findings.duration;
        m_lastProbe.videoSize = findings.videoSize;
        // A new task covers the whole file, from zero to the probed duration.
        m_lastProbe.sourceStart = QStringLiteral("00:00:00.0");
        m_lastProbe.sourceEnd = findings.duration;
    });
    connect(&m_intake, &Intake::entered, this, [this] { SetListCommandsEnabled(m_parts, true); });
    connect(&m_intake, &Intake::drained, this, &TaskAddQueue::drained);
    connect(&m_intake, &Intake::waitingChanged, this, &TaskAddQueue::waitingChanged);
}

void TaskAddQueue::append(const QStringList& files, const QHash<QString, QString>& subfolders)
{
    m_intake.append(files, subfolders);
}
