#pragma once

#include "core/tasks/TaskRecord.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

// How much of a task's encoder output is kept: the end of it, where an
// encoder says why it failed.
constexpr qsizetype TaskLogLimit = 256 * 1024;

// A task taken out of the queue with everything that moves with it, and
// the row it held, so that it can be put back where it was.
struct TakenTask {
    int row = 0;
    ltvItemData task;
    QByteArray log;
};

// The tasks in list order, one record per row, and the one place they live.
// Every change is announced, so that a view (the task list) and anyone else
// who follows the tasks can keep up without reading them back. Operations
// on a row that does not exist change nothing and announce nothing.
class TaskQueue final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskQueue)

public:
    explicit TaskQueue(QObject* parent = nullptr);

    int count() const { return int(m_tasks.size()); }
    bool isEmpty() const { return m_tasks.isEmpty(); }
    // The task at `row`; an empty record for a row that does not exist.
    const ltvItemData& at(int row) const;
    const QList<ltvItemData>& tasks() const { return m_tasks; }
    // Whether a task has exactly this input path (same characters, same case).
    bool contains(const QString& path) const { return m_paths.contains(path); }

    // The encoder's output of the task's last run, as it was read: at most
    // TaskLogLimit bytes, the end of it. Empty for a task that has not run
    // and for a row that does not exist. A log moves with its task.
    const QByteArray& log(int row) const;
    bool hasLog(int row) const { return !log(row).isEmpty(); }
    // Adds output to the task's log, dropping its beginning beyond the
    // limit; the log then starts at a line's beginning where it can.
    void appendLog(int row, const QByteArray& output);
    void clearLog(int row);

    // Appends a task; its seconds are computed from its texts, whatever the
    // record held.
    void append(const ltvItemData& task);
    // Copies what `selector` covers from `from` into the task at `row`, with
    // the selectors of CopyTaskFields (-2 whole record, -1 the input path,
    // 0 to 9 one sub-item).
    void update(int row, int selector, const ltvItemData& from);
    void setStatus(int row, const QString& status);
    // The two tasks trade places.
    void swap(int a, int b);
    void removeAt(int row);
    // Removes the tasks at these rows, announcing them from the last to the
    // first so that each announced row is still the row the listener knows.
    void removeRows(QList<int> rows);
    void clear();
    // As removeRows() and clear(), handing back what was removed, in row order.
    QList<TakenTask> takeRows(QList<int> rows);
    QList<TakenTask> takeAll();
    // Puts taken tasks back, each at the row it held (or at the end when the
    // queue has grown shorter since), in row order, so that a taking is
    // undone exactly.
    void putBack(const QList<TakenTask>& taken);

signals:
    void appended(int row);
    // A task was put in at `row`; the tasks from there on moved down by one.
    void inserted(int row);
    // Some fields of the task at `row` changed, or another task took its place.
    void changed(int row);
    void removed(int row);
    void cleared();
    // The log of the task at `row` grew or was emptied.
    void logChanged(int row);

private:
    bool isRow(int row) const { return row >= 0 && row < count(); }
    void forgetPath(const QString& path);
    void insert(int row, const ltvItemData& task, const QByteArray& log);

    QList<ltvItemData> m_tasks;
    // Beside the records rather than in them: a record is the row's texts,
    // copied whole wherever a task is read.
    QList<QByteArray> m_logs;
    // How many tasks have each input path: the duplicate test runs once per
    // added file, over lists of thousands of tasks. Tasks added by other
    // means than adding a file may share a path, so a path is counted.
    QHash<QString, int> m_paths;
};
