#include "gui/window/TaskAddQueue.h"

#include "core/conversion/ProbedTask.h"
#include "core/platform/FileKind.h"
#include "core/tasks/TaskQueue.h"

#include <QFileInfo>
#include <QFrame>
#include <QTreeView>

namespace {

const QString ZeroTime = QStringLiteral("00:00:00.0");

} // namespace

TaskAddQueue::TaskAddQueue(const TaskListParts& parts, QObject* parent)
    : QObject(parent), m_parts(parts), m_probes(parts.encoderPath)
{
    setObjectName(QStringLiteral("TaskAddQueue"));
    connect(&m_probes, &ProbeService::probed, this, &TaskAddQueue::addProbed);
    connect(&m_probes, &ProbeService::drained, this, &TaskAddQueue::finishAdding);
}

void TaskAddQueue::append(const QStringList& files, const QHash<QString, QString>& subfolders)
{
    if (files.isEmpty())
        return;
    // The welcome panel covers the list until the first file is given.
    m_parts.welcome->hide();
    const qsizetype before = m_order.size();
    for (const QString& file : files) {
        // A pipe would keep its probe waiting and a device is no video, also
        // behind a link; such entries are passed over like other files that
        // are no videos. A file that has gone is left to its probe.
        if (m_parts.tasks->contains(file) || m_waiting.contains(file) ||
            (QFileInfo::exists(file) && !IsRegularFile(file)))
            continue;
        m_waiting.insert(file, subfolders.value(file));
        m_order.append(file);
        m_probes.enqueue(file);
    }
    if (m_order.size() != before)
        emit waitingChanged();
}

QList<WaitingFile> TaskAddQueue::waitingFiles() const
{
    QList<WaitingFile> files;
    files.reserve(m_order.size());
    for (const QString& file : m_order)
        files.append({file, m_waiting.value(file)});
    return files;
}

void TaskAddQueue::clear()
{
    const bool adding = pending() > 0;
    m_probes.clear();
    m_waiting.clear();
    m_order.clear();
    emit waitingChanged();
    if (adding)
        finishAdding();
}

void TaskAddQueue::afterAdding(std::function<void()> then)
{
    if (pending() == 0)
        then();
    else
        m_afterAdding.append(std::move(then));
}

void TaskAddQueue::addProbed(const QString& path, const ProbeFindings& findings)
{
    const QString subfolder = m_waiting.take(path);
    // Files enter in the order given: this one is first or near it.
    m_order.removeOne(path);
    m_lastProbe.duration = findings.duration;
    m_lastProbe.videoSize = findings.videoSize;
    m_lastProbe.sourceStart = ZeroTime;
    m_lastProbe.sourceEnd = findings.duration;

    if (m_parts.probedInputs)
        m_parts.probedInputs->insert(path, NoteProbedInput(path, findings.facts));
    ltvItemData task = TaskFromProbe(path, findings, *m_parts.profileExt);
    task.Subfolder = subfolder;
    m_parts.tasks->append(task);
    SetListCommandsEnabled(m_parts, true);
}

void TaskAddQueue::finishAdding()
{
    const QList<std::function<void()>> then = std::exchange(m_afterAdding, {});
    for (const std::function<void()>& step : then)
        step();
    emit drained();
}
