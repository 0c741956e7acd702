#include "gui/window/TaskAddQueue.h"

#include "core/conversion/ProbedTask.h"
#include "core/platform/FileKind.h"
#include "core/tasks/TaskQueue.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/TMainForm.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QTreeView>

namespace {

const QString ZeroTime = QStringLiteral("00:00:00.0");

} // namespace

TaskAddQueue& TaskAddQueue::of(TMainForm& form)
{
    if (auto* queue = form.findChild<TaskAddQueue*>(QString(), Qt::FindDirectChildrenOnly))
        return *queue;
    return *new TaskAddQueue(form);
}

TaskAddQueue::TaskAddQueue(TMainForm& form) : QObject(&form), m_form(form), m_probes(form.EncoderPath)
{
    connect(&m_probes, &ProbeService::probed, this, &TaskAddQueue::addProbed);
    connect(&m_probes, &ProbeService::drained, this, &TaskAddQueue::finishAdding);
    // The busy state of a batch disables the list and the idle state
    // enables it again: the moments to hold and to carry on.
    form.ltvTask->installEventFilter(this);
    followBusyState();
}

void TaskAddQueue::append(const QStringList& files, const QHash<QString, QString>& subfolders)
{
    if (files.isEmpty())
        return;
    // The welcome panel covers the list until the first file is given.
    m_form.panbg->hide();
    for (const QString& file : files) {
        // A pipe would keep its probe waiting and a device is no video, also
        // behind a link; such entries are passed over like other files that
        // are no videos. A file that has gone is left to its probe.
        if (m_form.Tasks->contains(file) || m_waiting.contains(file) ||
            (QFileInfo::exists(file) && !IsRegularFile(file)))
            continue;
        m_waiting.insert(file, subfolders.value(file));
        m_probes.enqueue(file);
    }
}

void TaskAddQueue::clear()
{
    const bool adding = pending() > 0;
    m_probes.clear();
    m_waiting.clear();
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

void TaskAddQueue::followBusyState()
{
    m_probes.setPaused(m_form.Driver && m_form.Driver->IsBusy());
}

void TaskAddQueue::addProbed(const QString& path, const ProbeFindings& findings)
{
    const QString subfolder = m_waiting.take(path);
    // What the last probe found stays on the window, as the routes that
    // read it expect.
    m_form.LastDuration = findings.duration;
    m_form.LastVideoSize = findings.videoSize;
    m_form.LastSourceStart = ZeroTime;
    m_form.LastSourceEnd = findings.duration;

    ltvItemData task = TaskFromProbe(path, findings, m_form.ProfileExt);
    task.Subfolder = subfolder;
    m_form.Tasks->append(task);
    m_form.SetListCommandsEnabled(true);
}

void TaskAddQueue::finishAdding()
{
    const QList<std::function<void()>> then = std::exchange(m_afterAdding, {});
    for (const std::function<void()>& step : then)
        step();
    emit drained();
}

bool TaskAddQueue::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        followBusyState();
    return QObject::eventFilter(watched, event);
}
