#include "gui/widgets/TaskListBinding.h"

#include "core/conversion/EncoderLog.h"
#include "core/tasks/TaskQueue.h"

#include <QAction>
#include <QBrush>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>

TaskListBinding::TaskListBinding(TaskQueue& queue, QTreeView* list) : QIdentityProxyModel(list), m_queue(queue)
{
    setSourceModel(&queue);
    list->setModel(this);
    list->setColumnHidden(PlanColumn, true);
    // The header's menu shows or hides the plan.
    QHeaderView* header = list->header();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, list, [list, header](const QPoint& at) {
        QMenu menu(list);
        QAction* shown = menu.addAction(QStringLiteral("Plan"));
        shown->setObjectName(QStringLiteral("actShowPlan"));
        shown->setCheckable(true);
        shown->setChecked(!list->isColumnHidden(PlanColumn));
        if (menu.exec(header->mapToGlobal(at)) == shown)
            list->setColumnHidden(PlanColumn, !shown->isChecked());
    });
}

void TaskListBinding::setPlan(const QString& path, const QString& plan)
{
    if (plan.isEmpty())
        m_plans.remove(path);
    else
        m_plans.insert(path, plan);
    const QList<ltvItemData>& tasks = m_queue.tasks();
    for (int row = 0; row < tasks.size(); ++row) {
        if (tasks.at(row).FileName == path)
            emit dataChanged(index(row, TaskQueue::StatusColumn), index(row, PlanColumn));
    }
}

QString TaskListBinding::planOf(int row) const
{
    return row >= 0 && row < m_queue.count() ? m_plans.value(m_queue.at(row).FileName) : QString();
}

QVariant TaskListBinding::data(const QModelIndex& index, int role) const
{
    if (index.column() == PlanColumn) {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return planOf(index.row());
        return {};
    }
    // In a long list the files that failed must catch the eye, and the
    // pointer on one tells why; on any other, it tells the plan.
    if (index.column() == TaskQueue::StatusColumn && (role == Qt::ForegroundRole || role == Qt::ToolTipRole)) {
        const QVariant status = QIdentityProxyModel::data(index, TaskQueue::StatusRole);
        const bool failed = status.isValid() && TaskStatus(status.toInt()) == TaskStatus::Failed;
        if (role == Qt::ForegroundRole)
            return failed ? QVariant(QBrush(FailedStatusColour)) : QVariant();
        if (failed)
            return FailureReason(m_queue.log(index.row()));
        const QString plan = planOf(index.row());
        return plan.isEmpty() ? QVariant() : QVariant(plan);
    }
    // The list cuts a long path in its middle; the pointer on it shows it whole.
    if (index.column() == TaskQueue::InputColumn && role == Qt::ToolTipRole)
        return QIdentityProxyModel::data(index, Qt::DisplayRole);
    return QIdentityProxyModel::data(index, role);
}

int TaskListBinding::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : PlanColumn + 1;
}

QModelIndex TaskListBinding::index(int row, int column, const QModelIndex& parent) const
{
    if (column == PlanColumn && !parent.isValid() && row >= 0 && row < rowCount())
        return createIndex(row, column);
    return QIdentityProxyModel::index(row, column, parent);
}

QModelIndex TaskListBinding::parent(const QModelIndex&) const
{
    return {};
}

QModelIndex TaskListBinding::sibling(int row, int column, const QModelIndex&) const
{
    return index(row, column);
}

QModelIndex TaskListBinding::mapToSource(const QModelIndex& proxyIndex) const
{
    // The plan is the list's own column: the queue has no cell behind it.
    if (proxyIndex.column() == PlanColumn)
        return {};
    return QIdentityProxyModel::mapToSource(proxyIndex);
}

Qt::ItemFlags TaskListBinding::flags(const QModelIndex& index) const
{
    if (index.column() == PlanColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QIdentityProxyModel::flags(index);
}

QVariant TaskListBinding::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == PlanColumn)
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Plan")) : QVariant();
    return QIdentityProxyModel::headerData(section, orientation, role);
}
