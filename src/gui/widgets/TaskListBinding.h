#pragma once

#include <QObject>

class QTreeWidget;
class QTreeWidgetItem;
class TaskQueue;

// Makes a task list show a task queue: one row per task, the input path as
// the caption and the ten sub-items in the columns after it, created,
// rewritten, removed and cleared as the queue announces. The rows are only
// a view; which rows are selected stays the list's own business, and a row
// keeps its selection when another task's texts move into it.
//
// A text written straight into a row of the list (as the batch driver does
// with a task's status) is carried into the queue, so that the next change
// the queue announces does not put the old text back.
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
    void takeRowEdit(QTreeWidgetItem* item, int column);

    TaskQueue& m_queue;
    QTreeWidget* m_list;
    // Set while the binding writes into the list, so that its own writes are
    // not taken for edits to carry back into the queue.
    bool m_showing = false;
};
