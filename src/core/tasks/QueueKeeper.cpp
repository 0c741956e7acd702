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
    connect(&m_saveTimer, &QTimer::timeout, this, &QueueKeeper::saveInBackground);
    m_writer.setMaxThreadCount(1);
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
    // A write still going on would otherwise land after this one.
    m_writer.waitForDone();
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

void QueueKeeper::saveInBackground()
{
    if (!m_dirty)
        return;
    // The next write starts when this one is done.
    if (m_writing)
        return;
    m_dirty = false;
    m_writing = true;
    // Copies: the queue goes on changing while the file is written.
    const QList<ltvItemData> tasks = m_tasks.tasks();
    const QList<WaitingFile> waiting = m_waiting ? m_waiting() : QList<WaitingFile>();
    const QString path = m_queueFile;
    m_writer.start([this, path, tasks, waiting] {
        QString failure;
        try {
            QDir().mkpath(QFileInfo(path).absolutePath());
            WriteQueueFile(path, tasks, waiting);
        } catch (const IniFileError& error) {
            failure = QDir::toNativeSeparators(error.path()) + QStringLiteral(" : ") + error.reason();
        }
        QMetaObject::invokeMethod(
            this, [this, failure] { savedInBackground(failure); }, Qt::QueuedConnection);
    });
}

void QueueKeeper::savedInBackground(const QString& failure)
{
    m_writing = false;
    if (!failure.isEmpty()) {
        qWarning().noquote() << "The task list could not be saved to" << failure;
        // Tried again at the next change, as a failed write at once is.
        m_dirty = true;
        return;
    }
    if (m_dirty)
        m_saveTimer.start();
}

void QueueKeeper::scheduleSave()
{
    m_dirty = true;
    // The first change of a quiet spell starts the delay; the changes within
    // it ride along with that one write.
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}
