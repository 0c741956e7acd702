#pragma once

#include "core/tasks/QueueFile.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class TaskQueue;

// Keeps the queue file in step with the task queue: every change of the
// tasks (a task added, edited, moved, removed, a status changed) is written
// out, at most once a second, so that a batch of thousands of files, whose
// statuses change all the time, costs one small write a second. saveNow()
// writes at once, for the moment the program closes.
class QueueKeeper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueKeeper)

public:
    static constexpr int SaveDelayMs = 1000;

    QueueKeeper(TaskQueue& tasks, const QString& queueFile, QObject* parent = nullptr);

    const QString& queueFile() const { return m_queueFile; }

    // The files given to the list but not in it yet are kept with the
    // queue: `source` tells them, in order, and noteChange() says they changed.
    void setWaitingFiles(std::function<QList<WaitingFile>()> source) { m_waiting = std::move(source); }
    void noteChange() { scheduleSave(); }

    // Appends the tasks of the queue file to the queue (see ReadQueueFile).
    // The reading tells the files still to be probed, what was kept aside
    // and why the file could not be used (empty when it could or when there
    // was none); its tasks are in the queue already.
    QueueReading restore();
    // Writes the queue now when it has changed since the last write. A
    // failure is logged and tried again at the next change: it must never
    // interrupt the user's work.
    void saveNow();

private:
    void scheduleSave();

    TaskQueue& m_tasks;
    QString m_queueFile;
    std::function<QList<WaitingFile>()> m_waiting;
    QTimer m_saveTimer;
    bool m_dirty = false;
};
