#pragma once

#include "core/tasks/QueueFile.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class TaskQueue;

// Keeps the queue file in step with the task queue: every change of the
// tasks (a task added, edited, moved, removed, a status changed) and of the
// files waiting to enter it is written out, at most once a second and at
// the latest a second after it, so that a batch of thousands of files, whose
// statuses change all the time, costs one small write a second, and a
// program killed or crashed loses at most the last second. The content is
// made where the tasks live, in a few milliseconds; writing it and waiting
// for the disk happen on a thread of the keeper's own, so that the window
// never waits for the disk. saveNow() writes at once and returns once the
// file is on disk, for the moment the program closes.
class QueueKeeper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueKeeper)

public:
    static constexpr int SaveDelayMs = 1000;

    QueueKeeper(TaskQueue& tasks, const QString& queueFile, QObject* parent = nullptr);
    // Waits for a write underway and writes what is still to be written.
    ~QueueKeeper() override;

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
    // Writes the queue now, on the calling thread, when it has changed since
    // the last write or the last write failed; a write handed to the thread
    // before is done or dropped first. A failure is logged and tried again
    // at the next change: it must never interrupt the user's work.
    void saveNow();
    // Waits until the writes handed to the thread are done.
    void waitForWrites();

    class Writer;

private:
    void scheduleSave();
    // The content as the queue stands.
    QByteArray content() const;

    TaskQueue& m_tasks;
    QString m_queueFile;
    std::function<QList<WaitingFile>()> m_waiting;
    QTimer m_saveTimer;
    bool m_dirty = false;
    std::unique_ptr<Writer> m_writer;
};
