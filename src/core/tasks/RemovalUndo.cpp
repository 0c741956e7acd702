/*
 * Takes tasks out through the queue and keeps only the last non-empty taking, which undo hands
 * back once.
 */
#include "core/tasks/RemovalUndo.h"

RemovalUndo::RemovalUndo(TaskQueue& queue, QObject* parent) : QObject(parent), m_queue(queue) {}

void RemovalUndo::removeRows(const QList<int>& rows)
{
    remember(m_queue.takeRows(rows));
}

void RemovalUndo::removeAll()
{
    remember(m_queue.takeAll());
}

void RemovalUndo::remember(QList<TakenTask> taken)
{
    if (!taken.isEmpty())
        m_taken = std::move(taken);
}

void RemovalUndo::undo()
{
    QList<TakenTask> taken = std::exchange(m_taken, {});
    // The check runs before any task is put back, so the undo's own insertions never exclude one
    // another.
    taken.removeIf([this](const TakenTask& task) { return m_queue.contains(task.task.FileName); });
    m_queue.putBack(taken);
}
