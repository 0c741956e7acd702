#include "core/tasks/QueueKeeper.h"

#include "core/storage/TNewInifile.h"
#include "core/tasks/QueueFile.h"
#include "core/tasks/TaskQueue.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Writes one content to the file; false, with the reason logged, when it
// could not be written.
bool WriteLogged(const QString& path, const QByteArray& content)
{
    try {
        // A per-user data folder may not exist before its first file.
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteQueueBytes(path, content);
        return true;
    } catch (const IniFileError& error) {
        qWarning().noquote() << "The task list could not be saved to" << QDir::toNativeSeparators(error.path()) << ":"
                             << error.reason();
        return false;
    }
}

} // namespace

// One thread, started at the first write and kept until the keeper goes,
// that writes the newest content it was handed; a content that a newer one
// overtook before its turn is never written. Between writes it holds no
// file open and waits on a condition, which takes no descriptor either.
class QueueKeeper::Writer
{
public:
    explicit Writer(QString path) : m_path(std::move(path)) {}
    ~Writer()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void post(QByteArray content)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_next = std::move(content);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_all();
    }

    // Drops what waits for its turn and waits for the write underway;
    // whether anything was dropped.
    bool cancelAndWait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool dropped = m_next.has_value();
        m_next.reset();
        m_idle.wait(lock, [this] { return !m_writing; });
        return dropped;
    }
    void waitForWrites()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_writing && !m_next; });
    }

    // Whether the last write handed over failed.
    bool failed() const { return m_failed; }
    void noteWritten(bool ok) { m_failed = !ok; }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || m_next; });
            if (!m_next)
                return;
            const QByteArray content = std::move(*m_next);
            m_next.reset();
            m_writing = true;
            lock.unlock();
            m_failed = !WriteLogged(m_path, content);
            lock.lock();
            m_writing = false;
            m_idle.notify_all();
        }
    }

    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<QByteArray> m_next;
    bool m_writing = false;
    bool m_stopping = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

QueueKeeper::QueueKeeper(TaskQueue& tasks, const QString& queueFile, QObject* parent)
    : QObject(parent), m_tasks(tasks), m_queueFile(queueFile), m_writer(std::make_unique<Writer>(queueFile))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(SaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        m_dirty = false;
        m_writer->post(content());
    });
    connect(&m_tasks, &TaskQueue::rowsInserted, this, &QueueKeeper::scheduleSave);
    connect(&m_tasks, &TaskQueue::rowsRemoved, this, &QueueKeeper::scheduleSave);
    connect(&m_tasks, &TaskQueue::rowsMoved, this, &QueueKeeper::scheduleSave);
    connect(&m_tasks, &TaskQueue::dataChanged, this, &QueueKeeper::scheduleSave);
    connect(&m_tasks, &TaskQueue::modelReset, this, &QueueKeeper::scheduleSave);
}

QueueKeeper::~QueueKeeper()
{
    // What the thread was handed is written before the keeper goes.
    m_writer.reset();
}

QueueReading QueueKeeper::restore()
{
    const QueueReading reading = ReadQueueFile(m_queueFile);
    for (const ltvItemData& task : reading.tasks)
        m_tasks.append(task);
    return reading;
}

QByteArray QueueKeeper::content() const
{
    return QueueFileContent(m_tasks.tasks(), m_waiting ? m_waiting() : QList<WaitingFile>());
}

void QueueKeeper::saveNow()
{
    m_saveTimer.stop();
    // A content handed to the thread and not yet written is older than the
    // queue now; the one being written lands before this one.
    const bool dropped = m_writer->cancelAndWait();
    if (!m_dirty && !dropped && !m_writer->failed())
        return;
    m_dirty = false;
    m_writer->noteWritten(WriteLogged(m_queueFile, content()));
}

void QueueKeeper::waitForWrites()
{
    m_writer->waitForWrites();
}

void QueueKeeper::scheduleSave()
{
    m_dirty = true;
    // The first change of a quiet spell starts the delay; the changes within
    // it ride along with that one write.
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}
