#include "gui/widgets/TaskListBinding.h"

#include "core/conversion/EncoderLog.h"
#include "core/tasks/TaskQueue.h"

#include <QBrush>
#include <QTreeView>

TaskListBinding::TaskListBinding(TaskQueue& queue, QTreeView* list) : QIdentityProxyModel(list), m_queue(queue)
{
    setSourceModel(&queue);
    list->setModel(this);
}

QVariant TaskListBinding::data(const QModelIndex& index, int role) const
{
    // In a long list the files that failed must catch the eye, and the
    // pointer on one tells why.
    if (index.column() == TaskQueue::StatusColumn && (role == Qt::ForegroundRole || role == Qt::ToolTipRole)) {
        const QVariant status = QIdentityProxyModel::data(index, TaskQueue::StatusRole);
        if (!status.isValid() || TaskStatus(status.toInt()) != TaskStatus::Failed)
            return {};
        if (role == Qt::ForegroundRole)
            return QBrush(FailedStatusColour);
        return FailureReason(m_queue.log(index.row()));
    }
    // The list cuts a long path in its middle; the pointer on it shows it whole.
    if (index.column() == TaskQueue::InputColumn && role == Qt::ToolTipRole)
        return QIdentityProxyModel::data(index, Qt::DisplayRole);
    return QIdentityProxyModel::data(index, role);
}
