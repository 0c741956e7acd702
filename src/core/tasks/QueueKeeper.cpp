#include "core/tasks/QueueKeeper.h"

#include "core/storage/TNewInifile.h"
#include "core/tasks/QueueFile.h"
#include "core/tasks/TaskQueue.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

QueueKeeper::QueueKeeper(TaskQueue& tasks, const QString& queueFile, QObject* parent)
    : QObject(parent), m_tasks(tasks), m_queueFile(queueFile)
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(SaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &QueueKeeper::saveNow);
    connect(&m_tasks, &TaskQueue::rowsInserted, this, &QueueKeeper::scheduleSave);
    connect(&m_tasks, &TaskQueue::rowsRemoved, this, &QueueKeeper::scheduleSave);
    connect(&m_tasks, &TaskQueue::rowsMoved, this, &QueueKeeper::scheduleSave);
    connect(&m_tasks, &TaskQueue::dataChanged, this, &QueueKeeper::scheduleSave);
    connect(&m_tasks, &TaskQueue::modelReset, this, &QueueKeeper::scheduleSave);
}

QueueReading QueueKeeper::restore()
{
    const QueueReading reading = ReadQueueFile(m_queueFile);
    for (const ltvItemData& task : reading.tasks)
        m_tasks.append(task);
    return reading;
}

void QueueKeeper::saveNow()
{
    m_saveTimer.stop();
    if (!m_dirty)
        return;
    try {
        // A per-user data folder may not exist before its first file.
        QDir().mkpath(QFileInfo(m_queueFile).absolutePath());
        WriteQueueFile(m_queueFile, m_tasks.tasks(), m_waiting ? m_waiting() : QList<WaitingFile>());
        m_dirty = false;
    } catch (const IniFileError& error) {
        qWarning().noquote() << "The task list could not be saved to" << QDir::toNativeSeparators(error.path()) << ":"
                             << error.reason();
    }
}

void QueueKeeper::scheduleSave()
{
    m_dirty = true;
    // The first change of a quiet spell starts the delay; the changes within
    // it ride along with that one write.
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}
