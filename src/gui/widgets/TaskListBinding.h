#pragma once

#include <QColor>
#include <QIdentityProxyModel>

class QTreeView;
class TaskQueue;

// The colour of the status "Failed" in the list.
inline const QColor FailedStatusColour{Qt::red};

// Makes a task list show a task queue: one row per task, with the queue's
// four columns, and a failed task's status in FailedStatusColour with the
// reason of the failure as its tip, and each file's whole path as the tip
// of its name, which the queue (knowing nothing of
// colours or of encoders) cannot say itself. The rows are only a view:
// everything else is the queue's data, and the selection follows the tasks
// as they move.
class TaskListBinding final : public QIdentityProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskListBinding)

public:
    // Sets itself as the list's model; it lives as long as the list.
    // `queue` must outlive the list.
    TaskListBinding(TaskQueue& queue, QTreeView* list);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    TaskQueue& m_queue;
};
