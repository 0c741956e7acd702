/*
 * Holds the tasks in three row-parallel lists: records, logs and running progress. Every
 * insertion, move and removal changes all three together, so row n of each belongs to one task. A
 * count per input path lets contains() answer without a scan. Each change is wrapped in the
 * model's begin/end calls or followed by a dataChanged for the cells and roles it touched, and
 * takings are kept in row order so that they can be replayed as insertions.
 */
#include "core/tasks/TaskQueue.h"

#include "core/tasks/TimeText.h"

#include <algorithm>
#include <functional>

namespace {

// The field each column shows: the input path, then sub-items 0 to 2.
constexpr int ColumnFields[TaskQueue::ColumnCount] = {-1, 0, 1, 2};

const char* const ColumnCaptions[TaskQueue::ColumnCount] = {"Input File", "Length", "Size", "Status"};

// The column that shows a field, -1 for a field no column shows.
int columnOfField(int field)
{
    // Field 2 is found at index 3, the status column, while field 3 is absent and gives -1.
    const auto* found = std::find(std::begin(ColumnFields), std::end(ColumnFields), field);
    return found == std::end(ColumnFields) ? -1 : int(found - std::begin(ColumnFields));
}

ltvItemData withSeconds(const ltvItemData& task)
{
    // Callers fill the texts; the seconds are taken from them here, so that
    // every stored task has seconds that match its texts.
    ltvItemData stored;
    CopyTaskFields(task, -2, stored);
    return stored;
}

} // namespace

TaskQueue::TaskQueue(QObject* parent) : QAbstractTableModel(parent) {}

const ltvItemData& TaskQueue::at(int row) const
{
    // The empty record is a static, so the reference returned for an out-of-range row stays valid.
    static const ltvItemData none;
    return isRow(row) ? m_tasks.at(row) : none;
}

const QByteArray& TaskQueue::log(int row) const
{
    static const QByteArray none;
    return isRow(row) ? m_logs.at(row) : none;
}

void TaskQueue::appendLog(int row, const QByteArray& output)
{
    if (!isRow(row) || output.isEmpty())
        return;
    QByteArray& log = m_logs[row];
    log += output;
    // For example, a 250 KiB log plus 10 KiB of output is 4 KiB over the limit; the cut starts at
    // 4 KiB and moves forward past the next line end.
    if (log.size() > TaskLogLimit) {
        qsizetype cut = log.size() - TaskLogLimit;
        // A line cut in two says nothing; the kept part starts after its
        // end. Progress lines end in a carriage return.
        while (cut < log.size() && log.at(cut - 1) != '\n' && log.at(cut - 1) != '\r')
            ++cut;
        // When no line end follows the first cut, exactly the excess is dropped, so the log still
        // ends up TaskLogLimit bytes long.
        log.remove(0, cut < log.size() ? cut : log.size() - TaskLogLimit);
    }
    emit logChanged(row);
}

void TaskQueue::setProgress(int row, int percent, qint64 secondsLeft)
{
    if (!isRow(row))
        return;
    // Any value below 0 means no progress and any value above 100 is held at 100; without a
    // percent there is no estimate either.
    percent = percent < 0 ? -1 : qMin(percent, 100);
    secondsLeft = percent < 0 || secondsLeft < 0 ? -1 : secondsLeft;
    RunProgress& progress = m_progress[row];
    // Repeated reports of the same values send no dataChanged.
    if (progress.percent == percent && progress.secondsLeft == secondsLeft)
        return;
    progress = {percent, secondsLeft};
    const QModelIndex cell = index(row, StatusColumn);
    emit dataChanged(cell, cell, {ProgressRole, TimeLeftRole});
}

void TaskQueue::clearLog(int row)
{
    if (!isRow(row) || m_logs.at(row).isEmpty())
        return;
    m_logs[row].clear();
    emit logChanged(row);
}

void TaskQueue::append(const ltvItemData& task)
{
    insert(count(), task, QByteArray());
}

void TaskQueue::append(const QList<ltvItemData>& tasks)
{
    if (tasks.isEmpty())
        return;
    const int first = count();
    // The whole batch is one insertion, and the logs and progress lists then grow to the same
    // length with empty logs and no progress.
    beginInsertRows(QModelIndex(), first, first + int(tasks.size()) - 1);
    for (const ltvItemData& task : tasks) {
        m_tasks.append(withSeconds(task));
        ++m_paths[task.FileName];
    }
    m_logs.resize(m_tasks.size());
    m_progress.resize(m_tasks.size());
    endInsertRows();
}

void TaskQueue::insert(int row, const ltvItemData& task, const QByteArray& log)
{
    // The row is not checked here: append() passes count(), and putBack() clamps its rows to 0 to
    // count().
    beginInsertRows(QModelIndex(), row, row);
    m_tasks.insert(row, withSeconds(task));
    m_logs.insert(row, log);
    m_progress.insert(row, RunProgress());
    ++m_paths[task.FileName];
    endInsertRows();
}

void TaskQueue::replace(int row, const ltvItemData& task)
{
    if (!isRow(row))
        return;
    const QString oldPath = m_tasks.at(row).FileName;
    m_tasks[row] = withSeconds(task);
    // The counts shift only when the input path changes; the old path's count drops, and its key
    // may go.
    if (task.FileName != oldPath) {
        forgetPath(oldPath);
        ++m_paths[task.FileName];
    }
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TaskQueue::setOutputName(int row, const QString& name, const QString& ext)
{
    if (!isRow(row))
        return;
    SetTaskField(m_tasks[row], 3, name);
    SetTaskField(m_tasks[row], 4, ext);
    announce(row, {3, 4});
}

void TaskQueue::setClip(int row, double start, double end)
{
    if (!isRow(row))
        return;
    ltvItemData& task = m_tasks[row];
    SetTaskField(task, 8, SecondsToTimeText(start));
    SetTaskField(task, 9, SecondsToTimeText(end));
    // The length is end minus start as doubles, and each seconds value is parsed back from its
    // text: start 10.04 and end 20 store 00:00:10, 00:00:20 and a length of 00:00:10.
    SetTaskField(task, 7, SecondsToTimeText(end - start));
    announce(row, {7, 8, 9});
}

void TaskQueue::setStatus(int row, TaskStatus status)
{
    if (!isRow(row))
        return;
    SetTaskField(m_tasks[row], 2, TaskStatusText(status));
    announce(row, {2});
}

void TaskQueue::announce(int row, std::initializer_list<int> fields)
{
    QList<int> roles;
    int firstColumn = ColumnCount;
    int lastColumn = -1;
    for (const int field : fields) {
        // Every field gets its own role; the fields {2} give FieldRoleOf(2), DisplayRole and
        // StatusRole over column 3 alone.
        roles << FieldRoleOf(field);
        const int column = columnOfField(field);
        if (column >= 0) {
            roles << Qt::DisplayRole;
            firstColumn = qMin(firstColumn, column);
            lastColumn = qMax(lastColumn, column);
        }
        if (field == 2)
            roles << StatusRole;
    }
    // Fields no column shows are data of the row's first cell.
    if (lastColumn < 0)
        firstColumn = lastColumn = 0;
    emit dataChanged(index(row, firstColumn), index(row, lastColumn), roles);
}

void TaskQueue::swap(int a, int b)
{
    if (!isRow(a) || !isRow(b) || a == b)
        return;
    const int low = qMin(a, b);
    const int high = qMax(a, b);
    // The lower task goes below the higher one, which then goes up to the
    // lower one's place; neighbours need the first move only.
    moveTask(low, high);
    // For example, swapping rows 1 and 4 first moves task 1 to row 4, which shifts rows 2 to 4 up
    // one, and then moves the old task 4, now at row 3, up to row 1.
    if (high - low > 1)
        moveTask(high - 1, low);
}

void TaskQueue::moveTask(int from, int to)
{
    // A row moved down is announced as landing before the row after its target.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    // QList::move takes `to` as the final position too, and all three lists move alike so that
    // each row stays aligned.
    m_tasks.move(from, to);
    m_logs.move(from, to);
    m_progress.move(from, to);
    endMoveRows();
}

void TaskQueue::removeAt(int row)
{
    if (!isRow(row))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    forgetPath(m_tasks.at(row).FileName);
    m_tasks.removeAt(row);
    m_logs.removeAt(row);
    m_progress.removeAt(row);
    endRemoveRows();
}

void TaskQueue::removeRows(QList<int> rows)
{
    // Removing from the highest row down keeps the lower rows still to be removed at their
    // numbers. Sorting makes repeats adjacent for unique() to drop.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows)
        removeAt(row);
}

QList<TakenTask> TaskQueue::takeRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<TakenTask> taken;
    for (const int row : rows) {
        if (isRow(row))
            taken.append({row, m_tasks.at(row), m_logs.at(row)});
    }
    // Rows are removed from the last back, so each stored row is still the row being removed: the
    // rows {2, 5} remove 5, then 2.
    for (auto it = taken.crbegin(); it != taken.crend(); ++it)
        removeAt(it->row);
    return taken;
}

QList<TakenTask> TaskQueue::takeAll()
{
    QList<TakenTask> taken;
    taken.reserve(count());
    for (int row = 0; row < count(); ++row)
        taken.append({row, m_tasks.at(row), m_logs.at(row)});
    // One model reset replaces a removal per row, and clear() also empties the path counts.
    clear();
    return taken;
}

void TaskQueue::putBack(const QList<TakenTask>& taken)
{
    // Inserting in ascending order restores each row: taken rows 2 and 5 go back at 2, then at 5.
    for (const TakenTask& task : taken)
        insert(qBound(0, task.row, count()), task.task, task.log);
}

void TaskQueue::clear()
{
    if (m_tasks.isEmpty())
        return;
    beginResetModel();
    m_tasks.clear();
    m_logs.clear();
    m_progress.clear();
    m_paths.clear();
    endResetModel();
}

void TaskQueue::forgetPath(const QString& path)
{
    const auto entry = m_paths.find(path);
    // A path that is not counted is ignored; a count that reaches zero removes the key, so
    // contains() turns false.
    if (entry != m_paths.end() && --entry.value() == 0)
        m_paths.erase(entry);
}

int TaskQueue::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int TaskQueue::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TaskQueue::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ltvItemData& task = m_tasks.at(index.row());
    if (role == Qt::DisplayRole)
        return TaskField(task, ColumnFields[index.column()]);
    if (role == ProgressRole) {
        if (index.column() != StatusColumn || m_progress.at(index.row()).percent < 0)
            return {};
        return m_progress.at(index.row()).percent;
    }
    if (role == TimeLeftRole) {
        if (index.column() != StatusColumn || m_progress.at(index.row()).secondsLeft < 0)
            return {};
        return m_progress.at(index.row()).secondsLeft;
    }
    if (role == StatusRole) {
        // The status is parsed from the stored text on every call, and an unknown text gives no
        // value.
        const std::optional<TaskStatus> status = TaskStatusFromText(task.Status);
        return status ? QVariant(int(*status)) : QVariant();
    }
    // The role FieldRole is field -1, the input path, and FieldRoleOf(10) is the subfolder; every
    // other role falls outside the range.
    const int field = role - FieldRoleOf(0);
    if (field >= -1 && field < TaskFieldCount)
        return TaskField(task, field);
    return {};
}

QVariant TaskQueue::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(ColumnCaptions[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QHash<int, QByteArray> TaskQueue::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
    names.insert(StatusRole, QByteArrayLiteral("status"));
    names.insert(ProgressRole, QByteArrayLiteral("progress"));
    names.insert(TimeLeftRole, QByteArrayLiteral("timeLeft"));
    for (int field = -1; field < TaskFieldCount; ++field)
        names.insert(FieldRoleOf(field), QByteArray(TaskFieldKey(field)));
    return names;
}
