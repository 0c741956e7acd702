#pragma once

#include "core/tasks/TaskRecord.h"
#include "core/tasks/TaskStatus.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <initializer_list>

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

// The tasks in list order, one record per row, and the one place they live:
// the model that the task list shows. Its four columns are the input file,
// the length, the size and the status; every field of a task, those not
// shown included, is its row's data under FieldRoleOf(field index), and the
// role names are the fields' keys. Every change is announced as the item
// models announce it, so that the list and anyone else who follows the
// tasks can keep up. Operations on a row that does not exist change nothing
// and announce nothing.
class TaskQueue final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskQueue)

public:
    enum Column { InputColumn, LengthColumn, SizeColumn, StatusColumn, ColumnCount };
    enum Role {
        // The task's TaskStatus, as an int; none for a status text of no
        // known status (a hand-edited queue file may hold anything).
        StatusRole = Qt::UserRole,
        // A running task's own progress, 0 to 100, in its status cell; none
        // for a task that is not running. Shown, never stored: the status
        // text stays "Converting" (or "Paused") meanwhile.
        ProgressRole = Qt::UserRole + 1,
        // A running task's estimate of the seconds its run still takes,
        // in its status cell; none while there is no estimate.
        TimeLeftRole = Qt::UserRole + 2,
        // The first of the fields' roles; see FieldRoleOf.
        FieldRole = Qt::UserRole + 16,
    };
    // The role of field `index` of a task record (-1 the input path, 0 to 9
    // the sub-items, TaskSubfolderField the subfolder).
    static constexpr int FieldRoleOf(int index) { return FieldRole + 1 + index; }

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
    // Appends tasks in one step, announced as one insertion: the list and
    // everyone who follows it lay themselves out once for a whole chunk.
    void append(const QList<ltvItemData>& tasks);
    // Replaces the whole task at `row`, its seconds computed from its texts.
    void replace(int row, const ltvItemData& task);
    // The output's name, without and with its extension.
    void setOutputName(int row, const QString& name, const QString& ext);
    // The part of the source to convert, from `start` to `end` seconds; its
    // length follows from them.
    void setClip(int row, double start, double end);
    void setStatus(int row, TaskStatus status);
    // The running task's progress, 0 to 100; -1 for none, once it has ended.
    // `secondsLeft` is the estimate of the time its run still takes, -1
    // for none.
    void setProgress(int row, int percent, qint64 secondsLeft = -1);
    int progress(int row) const { return isRow(row) ? m_progress.at(row).percent : -1; }
    // The two tasks trade places, each with its log.
    void swap(int a, int b);
    void removeAt(int row);
    // Removes the tasks at these rows, from the last to the first.
    void removeRows(QList<int> rows);
    void clear();
    // As removeRows() and clear(), handing back what was removed, in row order.
    QList<TakenTask> takeRows(QList<int> rows);
    QList<TakenTask> takeAll();
    // Puts taken tasks back, each at the row it held (or at the end when the
    // queue has grown shorter since), in row order, so that a taking is
    // undone exactly.
    void putBack(const QList<TakenTask>& taken);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // The log of the task at `row` grew or was emptied.
    void logChanged(int row);

private:
    bool isRow(int row) const { return row >= 0 && row < count(); }
    void forgetPath(const QString& path);
    void insert(int row, const ltvItemData& task, const QByteArray& log);
    // Moves the task at `from` so that it lands at row `to`.
    void moveTask(int from, int to);
    // Announces a change of these fields of the task at `row`.
    void announce(int row, std::initializer_list<int> fields);

    QList<ltvItemData> m_tasks;
    // Beside the records rather than in them: a record is the row's texts,
    // copied whole wherever a task is read.
    QList<QByteArray> m_logs;
    // Each task's running progress, -1 for none; moves with its task.
    struct RunProgress {
        int percent = -1;
        qint64 secondsLeft = -1;
    };
    QList<RunProgress> m_progress;
    // How many tasks have each input path: the duplicate test runs once per
    // added file, over lists of thousands of tasks. Tasks added by other
    // means than adding a file may share a path, so a path is counted.
    QHash<QString, int> m_paths;
};
