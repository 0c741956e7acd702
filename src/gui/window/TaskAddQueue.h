#pragma once

#include "core/conversion/ProbeService.h"
#include "core/tasks/QueueFile.h"
#include "gui/window/TaskListParts.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// Every route that adds files to the task list (Add File, Add Dir, drops,
// the command line) ends here. The files are probed by the encoder several
// at once, away from the window's turn of the event loop, and each enters
// the list, in the order it was given, as soon as its probe and those of
// all files before it have ended: a folder of thousands of files fills the
// list while the window keeps answering and every command stays usable.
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
    explicit TaskAddQueue(const TaskListParts& parts, QObject* parent = nullptr);

    // What the routes that add files drive.
    const TaskListParts& parts() const { return m_parts; }

    // Queues files behind those already waiting. A path that is in the
    // list, or waiting already, exactly as given, is passed over, and so is
    // one that names something other than a regular file. A file found in
    // a subfolder of an added folder may bring the subfolder its output is
    // to go into.
    void append(const QStringList& files, const QHash<QString, QString>& subfolders = {});
    // Files still to enter the list.
    qsizetype pending() const { return m_probes.pending(); }
    // Those files, in the order they were given, each with its subfolder.
    QList<WaitingFile> waitingFiles() const;
    // Drops the files still waiting: Clear empties the list for good.
    void clear();
    // Runs `then` once every file queued so far has entered the list: at
    // once when none is waiting.
    void afterAdding(std::function<void()> then);

    // The probing itself, for its limits.
    ProbeService& probes() { return m_probes; }
    LastProbe& lastProbe() { return m_lastProbe; }
    const LastProbe& lastProbe() const { return m_lastProbe; }

signals:
    // The last waiting file has entered the list.
    void drained();
    // Files were queued, entered the list or were dropped.
    void waitingChanged();

private:
    void addProbed(const QString& path, const ProbeFindings& findings);
    void finishAdding();

    TaskListParts m_parts;
    ProbeService m_probes;
    LastProbe m_lastProbe;
    // The files waiting, each with its output subfolder.
    QHash<QString, QString> m_waiting;
    // The same files in order.
    QStringList m_order;
    QList<std::function<void()>> m_afterAdding;
};
