/*
 * Wraps the task queue as a flat proxy model. The queue's own columns pass through unchanged, and
 * two columns are added, plan and estimate, which have no cell in the queue behind them. Plans and
 * estimates are kept in hashes keyed by each task's input file name, so they stay with a task when
 * its row moves. The header's context menu shows or hides the two added columns. The estimate
 * cells and the header tip's total are recomputed on demand from those hashes, and
 * estimatesChanged tells listeners when the total may differ.
 */
#include "gui/widgets/TaskListBinding.h"

#include "core/conversion/EncoderLog.h"
#include "core/tasks/TaskQueue.h"

#include <QAction>
#include <QBrush>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>

#include <cmath>

// The list becomes the proxy's parent, so the proxy is destroyed with the list.
TaskListBinding::TaskListBinding(TaskQueue& queue, QTreeView* list)
    : QIdentityProxyModel(list), m_queue(queue), m_list(list)
{
    // The source must be set before the list takes the model, so that the view sees the queue's
    // rows from the start.
    setSourceModel(&queue);
    list->setModel(this);
    list->setColumnHidden(PlanColumn, true);
    list->setColumnHidden(EstimateColumn, true);
    // The header's menu shows or hides the plan and the estimate.
    QHeaderView* header = list->header();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built anew on each request, so each action's check mark is read from the list's
    // current column state rather than remembered.
    connect(header, &QWidget::customContextMenuRequested, list, [list, header](const QPoint& at) {
        // The menu lives on the stack: exec blocks until it closes, and its actions go with it.
        QMenu menu(list);
        const auto add = [&](const QString& text, const char* name, int column) {
            QAction* shown = menu.addAction(text);
            shown->setObjectName(QLatin1StringView(name));
            shown->setCheckable(true);
            shown->setChecked(!list->isColumnHidden(column));
            connect(shown, &QAction::toggled, list, [list, column](bool on) { list->setColumnHidden(column, !on); });
        };
        add(QStringLiteral("Plan"), "actShowPlan", PlanColumn);
        add(QStringLiteral("Estimate"), "actShowEstimate", EstimateColumn);
        // The signal gives a point in the header's own coordinates; the menu needs screen
        // coordinates.
        menu.exec(header->mapToGlobal(at));
    });
    // Rows that come or go change the total.
    connect(&queue, &QAbstractItemModel::rowsInserted, this, &TaskListBinding::estimatesChanged);
    connect(&queue, &QAbstractItemModel::rowsRemoved, this, &TaskListBinding::estimatesChanged);
    connect(&queue, &QAbstractItemModel::modelReset, this, &TaskListBinding::estimatesChanged);
}

void TaskListBinding::setEstimate(const QString& path, const std::optional<TaskEstimate>& estimate)
{
    // A present value stores or replaces the estimate; nullopt drops it.
    if (estimate)
        m_estimates.insert(path, *estimate);
    else
        m_estimates.remove(path);
    // Once an estimate is set or forgotten, the path no longer shows either placeholder text.
    m_atStart.remove(path);
    m_measuring.remove(path);
    // At Start every task's estimate arrives in one go: the column and the
    // total are shown again once for all of them, on the next turn, rather
    // than the whole list walked for each.
    if (m_estimatesToShow)
        return;
    // The flag merges repaints: the first call schedules one queued pass, and later calls before
    // the event loop runs only update the hashes. For example, 200 calls in one turn give one
    // dataChanged and one estimatesChanged.
    m_estimatesToShow = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before emitting, so a setEstimate made by a listener schedules a
            // fresh pass instead of being lost.
            m_estimatesToShow = false;
            // With no rows, index(-1, …) would be invalid, so only the signal for the total is
            // sent.
            if (rowCount() > 0)
                emit dataChanged(index(0, EstimateColumn), index(rowCount() - 1, EstimateColumn));
            emit estimatesChanged();
        },
        Qt::QueuedConnection);
}

void TaskListBinding::setEstimatesBeforeStart(const QHash<QString, TaskEstimate>& estimates,
                                              const QSet<QString>& atStart, const QSet<QString>& measuring)
{
    // All three sets are replaced wholesale, so paths not given lose any estimate or placeholder.
    // Unlike setEstimate, the signals here go out at once.
    m_estimates = estimates;
    m_atStart = atStart;
    m_measuring = measuring;
    // One change for the whole column: a long list is not walked per task.
    if (rowCount() > 0)
        emit dataChanged(index(0, EstimateColumn), index(rowCount() - 1, EstimateColumn));
    emit estimatesChanged();
}

std::optional<TaskEstimate> TaskListBinding::estimateOf(int row) const
{
    // A negative or past-the-end row yields nullopt.
    if (row < 0 || row >= m_queue.count())
        return std::nullopt;
    const auto found = m_estimates.constFind(m_queue.at(row).FileName);
    return found == m_estimates.cend() ? std::nullopt : std::optional<TaskEstimate>(*found);
}

namespace {

QString Megabytes(qint64 bytes)
{
    // Uses decimal megabytes with one decimal place: 12345678 bytes gives "12.3 MB".
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / 1e6, 'f', 1));
}

QString Duration(double seconds)
{
    // Seconds are rounded first: 59.6 becomes 60 and gives "1 min 0 s". Past an hour the seconds
    // are dropped: 3725 gives "1 h 2 min".
    const qint64 whole = qint64(std::llround(seconds));
    if (whole < 60)
        return QStringLiteral("%1 s").arg(whole);
    if (whole < 3600)
        return QStringLiteral("%1 min %2 s").arg(whole / 60).arg(whole % 60);
    return QStringLiteral("%1 h %2 min").arg(whole / 3600).arg(whole % 3600 / 60);
}

} // namespace

QString TaskListBinding::EstimateText(const TaskEstimate& estimate)
{
    QStringList parts;
    // A negative size or time means unknown and is left out. Bytes 12300000 with seconds -1 gives
    // "12.3 MB"; if both are negative, the text is empty.
    if (estimate.bytes >= 0)
        parts << Megabytes(estimate.bytes);
    if (estimate.seconds >= 0)
        parts << QStringLiteral("about ") + Duration(estimate.seconds);
    return parts.join(QStringLiteral(", "));
}

QString TaskListBinding::estimateTotal() const
{
    qint64 bytes = 0;
    double seconds = 0;
    int known = 0;
    bool anySeconds = false;
    // The walk goes over the queue, not the hash, so estimates for paths no longer queued are
    // never counted.
    const QList<ltvItemData>& tasks = m_queue.tasks();
    for (const ltvItemData& task : tasks) {
        const auto found = m_estimates.constFind(task.FileName);
        // A task counts as known only with a size; its time is added only when that is known too,
        // so the time can cover fewer files than the size.
        if (found == m_estimates.cend() || found->bytes < 0)
            continue;
        ++known;
        bytes += found->bytes;
        if (found->seconds >= 0) {
            seconds += found->seconds;
            anySeconds = true;
        }
    }
    // An empty text makes headerData return no tip.
    if (known == 0)
        return QString();
    QString text = QStringLiteral("Estimated output: ") + Megabytes(bytes);
    if (anySeconds)
        text += QStringLiteral(", about %1 to convert").arg(Duration(seconds));
    // Three known out of four tasks gives " (3 of 4 files)".
    return text + QStringLiteral(" (%1 of %2 files)").arg(known).arg(tasks.size());
}

void TaskListBinding::showEstimates(bool shown)
{
    // The header menu reads isColumnHidden each time it opens, so it stays in step with this call.
    m_list->setColumnHidden(EstimateColumn, !shown);
}

void TaskListBinding::setPlan(const QString& path, const QString& plan)
{
    if (plan.isEmpty())
        m_plans.remove(path);
    else
        m_plans.insert(path, plan);
    const QList<ltvItemData>& tasks = m_queue.tasks();
    // Every row whose file name equals path is refreshed, from the status cell to the plan cell,
    // because the status tip also shows the plan.
    for (int row = 0; row < tasks.size(); ++row) {
        if (tasks.at(row).FileName == path)
            emit dataChanged(index(row, TaskQueue::StatusColumn), index(row, PlanColumn));
    }
}

QString TaskListBinding::planOf(int row) const
{
    // Out-of-range rows and rows without a plan both give the empty text.
    return row >= 0 && row < m_queue.count() ? m_plans.value(m_queue.at(row).FileName) : QString();
}

QVariant TaskListBinding::data(const QModelIndex& index, int role) const
{
    if (index.column() == PlanColumn) {
        // The plan cell answers only display and tooltip; other roles, such as foreground or edit,
        // are empty.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return planOf(index.row());
        return {};
    }
    if (index.column() == EstimateColumn) {
        const std::optional<TaskEstimate> estimate = estimateOf(index.row());
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        // A known estimate wins; otherwise the at-start placeholder is checked before the
        // measuring one.
        if (estimate)
            return EstimateText(*estimate);
        const QString& fileName = m_queue.at(index.row()).FileName;
        if (m_atStart.contains(fileName))
            return AtStartText;
        if (m_measuring.contains(fileName))
            return MeasuringText;
        return {};
    }
    // In a long list the files that failed must catch the eye, and the
    // pointer on one tells why; on any other, it tells the plan.
    if (index.column() == TaskQueue::StatusColumn && (role == Qt::ForegroundRole || role == Qt::ToolTipRole)) {
        // The status is read from the queue's StatusRole through the proxy; a missing value counts
        // as not failed.
        const QVariant status = QIdentityProxyModel::data(index, TaskQueue::StatusRole);
        const bool failed = status.isValid() && TaskStatus(status.toInt()) == TaskStatus::Failed;
        if (role == Qt::ForegroundRole)
            return failed ? QVariant(QBrush(FailedStatusColour)) : QVariant();
        // The tip of a failed status comes from that task's conversion log.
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
    // Six columns, and no children under any row.
    return parent.isValid() ? 0 : EstimateColumn + 1;
}

QModelIndex TaskListBinding::index(int row, int column, const QModelIndex& parent) const
{
    // The added columns get indexes of the proxy's own, since the identity base would map them
    // into the queue, which has no such columns; every other index goes to the base.
    if (column >= PlanColumn && column <= EstimateColumn && !parent.isValid() && row >= 0 && row < rowCount())
        return createIndex(row, column);
    return QIdentityProxyModel::index(row, column, parent);
}

QModelIndex TaskListBinding::parent(const QModelIndex&) const
{
    // Each row is top-level, so no index has a parent.
    return {};
}

QModelIndex TaskListBinding::sibling(int row, int column, const QModelIndex&) const
{
    // Goes through index so that siblings in the added columns get the proxy's own indexes too.
    return index(row, column);
}

QModelIndex TaskListBinding::mapToSource(const QModelIndex& proxyIndex) const
{
    // The plan and the estimate are the list's own columns: the queue has
    // no cell behind them.
    if (proxyIndex.column() >= PlanColumn)
        return {};
    return QIdentityProxyModel::mapToSource(proxyIndex);
}

Qt::ItemFlags TaskListBinding::flags(const QModelIndex& index) const
{
    // The added cells can be selected but not edited, since no model holds an editable value
    // behind them.
    if (index.column() >= PlanColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QIdentityProxyModel::flags(index);
}

QVariant TaskListBinding::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == PlanColumn)
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Plan")) : QVariant();
    if (orientation == Qt::Horizontal && section == EstimateColumn) {
        if (role == Qt::DisplayRole)
            return QStringLiteral("Estimate");
        if (role == Qt::ToolTipRole) {
            // The total is computed afresh each time the view asks for the tip.
            const QString total = estimateTotal();
            return total.isEmpty() ? QVariant() : QVariant(total);
        }
        return {};
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}
