#pragma once

#include "core/tasks/TaskRecord.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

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

signals:
    void appended(int row);
    // Some fields of the task at `row` changed, or another task took its place.
    void changed(int row);
    void removed(int row);
    void cleared();

private:
    bool isRow(int row) const { return row >= 0 && row < count(); }
    void forgetPath(const QString& path);

    QList<ltvItemData> m_tasks;
    // How many tasks have each input path: the duplicate test runs once per
    // added file, over lists of thousands of tasks. Tasks added by other
    // means than adding a file may share a path, so a path is counted.
    QHash<QString, int> m_paths;
};
