#pragma once

#include "core/tasks/TaskQueue.h"

#include <QList>
#include <QObject>

// Removes tasks from a queue the way the list's Remove and Clear do, and
// keeps what the last of them took, so that one slip of a key (Backspace
// empties the whole list) can be taken back.
class RemovalUndo final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemovalUndo)

public:
    explicit RemovalUndo(TaskQueue& queue, QObject* parent = nullptr);

    // Removes the tasks at these rows, or all of them, and remembers them in
    // place of what an earlier removal took. Removing nothing forgets nothing.
    void removeRows(const QList<int>& rows);
    void removeAll();

    bool canUndo() const { return !m_taken.isEmpty(); }
    // Puts the tasks of the last removal back at their rows, with their
    // texts, statuses and logs, and forgets them. A task whose input has
    // come back into the list meanwhile stays out: the same file twice would
    // be converted twice onto one output.
    void undo();

private:
    void remember(QList<TakenTask> taken);

    TaskQueue& m_queue;
    QList<TakenTask> m_taken;
};
