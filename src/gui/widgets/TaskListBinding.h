#pragma once

#include <QColor>
#include <QObject>

class QTreeWidget;
class TaskQueue;

// The colour of the status "Failed" in the list.
inline const QColor FailedStatusColour{Qt::red};

// Makes a task list show a task queue: one row per task, the input path as
// the caption and the ten sub-items in the columns after it, created,
// rewritten, removed and cleared as the queue announces; a failed task's
// status in FailedStatusColour, with the reason of the failure as its tip.
// The rows are only a view; which rows are selected stays the list's own
// business, and a row keeps its selection when another task's texts move
// into it.
class TaskListBinding final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskListBinding)

public:
    // `list` must be empty and have its columns set up; the binding lives
    // as long as the list. `queue` must outlive the list.
    TaskListBinding(TaskQueue& queue, QTreeWidget* list);

private:
    void insertRow(int row);
    void showRow(int row);
    void removeRow(int row);
    void clearRows();

    TaskQueue& m_queue;
    QTreeWidget* m_list;
};
