#pragma once

#include "core/conversion/Intake.h"
#include "core/tasks/QueueFile.h"
#include "gui/window/TaskListContext.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The window's side of the intake (Intake): every route that adds files to
// the task list (Add File, Add Dir, drops, the command line) ends there,
// and a folder of thousands of files fills the list while the window keeps
// answering and every command stays usable. Here the welcome panel makes
// way for the list as files are given, what the last probe found is kept
// for the output grid, and the list commands follow the tasks that enter.
// A task added while a batch runs joins it, at the end.
class TaskAddQueue final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskAddQueue)

public:
    // What the most recent probe found (empty before the first probe): the
    // file's length and picture size, and the part of it a new task covers.
    struct LastProbe {
        QString duration;
        QString videoSize;
        QString sourceStart;
        QString sourceEnd;
    };

    // Probes with the parts' encoder and appends to the parts' tasks.
    explicit TaskAddQueue(const TaskListContext& parts, QObject* parent = nullptr);

    // What the routes that add files drive.
    const TaskListContext& parts() const { return m_parts; }
    Intake& intake() { return m_intake; }

    // Queues files behind those already waiting (Intake::append).
    void append(const QStringList& files, const QHash<QString, QString>& subfolders = {});
    // Files still to enter the list.
    qsizetype pending() const { return m_intake.pending(); }
    // Those files, in the order they were given, each with its subfolder.
    QList<WaitingFile> waitingFiles() const { return m_intake.waitingFiles(); }
    // Drops the files still waiting: Clear empties the list for good.
    void clear() { m_intake.clear(); }
    // Runs `then` once every file queued so far has entered the list: at
    // once when none is waiting.
    void afterAdding(std::function<void()> then) { m_intake.afterAdding(std::move(then)); }

    // The probing itself, for its limits.
    ProbeService& probes() { return m_intake.probes(); }
    LastProbe& lastProbe() { return m_lastProbe; }
    const LastProbe& lastProbe() const { return m_lastProbe; }

signals:
    // The last waiting file has entered the list.
    void drained();
    // Files were queued, entered the list or were dropped.
    void waitingChanged();

private:
    TaskListContext m_parts;
    Intake m_intake;
    LastProbe m_lastProbe;
};
