#include "core/tasks/TaskQueue.h"

#include <algorithm>
#include <functional>

TaskQueue::TaskQueue(QObject* parent) : QObject(parent) {}

const ltvItemData& TaskQueue::at(int row) const
{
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
    if (log.size() > TaskLogLimit) {
        qsizetype cut = log.size() - TaskLogLimit;
        // A line cut in two says nothing; the kept part starts after its
        // end. Progress lines end in a carriage return.
        while (cut < log.size() && log.at(cut - 1) != '\n' && log.at(cut - 1) != '\r')
            ++cut;
        log.remove(0, cut < log.size() ? cut : log.size() - TaskLogLimit);
    }
    emit logChanged(row);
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
    // Callers fill the texts; the seconds are taken from them here, so that
    // every stored task has seconds that match its texts.
    ltvItemData stored;
    CopyTaskFields(task, -2, stored);
    m_tasks.append(stored);
    m_logs.append(QByteArray());
    ++m_paths[task.FileName];
    emit appended(count() - 1);
}

void TaskQueue::update(int row, int selector, const ltvItemData& from)
{
    if (!isRow(row) || selector < -2 || selector >= TaskSubItemCount)
        return;
    ltvItemData& task = m_tasks[row];
    const QString oldPath = task.FileName;
    CopyTaskFields(from, selector, task);
    if (task.FileName != oldPath) {
        forgetPath(oldPath);
        ++m_paths[task.FileName];
    }
    emit changed(row);
}

void TaskQueue::setStatus(int row, const QString& status)
{
    ltvItemData from;
    from.Status = status;
    update(row, 2, from);
}

void TaskQueue::swap(int a, int b)
{
    if (!isRow(a) || !isRow(b) || a == b)
        return;
    m_tasks.swapItemsAt(a, b);
    m_logs.swapItemsAt(a, b);
    emit changed(a);
    emit changed(b);
}

void TaskQueue::removeAt(int row)
{
    if (!isRow(row))
        return;
    forgetPath(m_tasks.at(row).FileName);
    m_tasks.removeAt(row);
    m_logs.removeAt(row);
    emit removed(row);
}

void TaskQueue::removeRows(QList<int> rows)
{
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
    clear();
    return taken;
}

void TaskQueue::putBack(const QList<TakenTask>& taken)
{
    for (const TakenTask& task : taken)
        insert(qBound(0, task.row, count()), task.task, task.log);
}

void TaskQueue::insert(int row, const ltvItemData& task, const QByteArray& log)
{
    ltvItemData stored;
    CopyTaskFields(task, -2, stored);
    m_tasks.insert(row, stored);
    m_logs.insert(row, log);
    ++m_paths[task.FileName];
    emit inserted(row);
}

void TaskQueue::clear()
{
    if (m_tasks.isEmpty())
        return;
    m_tasks.clear();
    m_logs.clear();
    m_paths.clear();
    emit cleared();
}

void TaskQueue::forgetPath(const QString& path)
{
    const auto entry = m_paths.find(path);
    if (entry != m_paths.end() && --entry.value() == 0)
        m_paths.erase(entry);
}
