/*
 * Mirrors a task list's edits into a running batch by connecting the list's model signals to the
 * engine. Each insertion, removal, move, edit or reset is turned into the matching engine call
 * with the same row numbers. The lambdas hold the engine and list by reference; `&engine` as the
 * context object drops every connection when the engine goes.
 */
#include "core/conversion/QueueFollowing.h"

#include "core/conversion/BatchEngine.h"
#include "core/tasks/TaskQueue.h"

#include <memory>

void FollowTaskQueue(BatchEngine& engine, const TaskQueue& tasks, const QHash<QString, ProbedInput>* noted)
{
    QObject::connect(&tasks, &TaskQueue::rowsInserted, &engine,
                     [&engine, &tasks, noted](const QModelIndex&, int first, int last) {
                         // An idle engine has no batch to keep in step, so insertions are ignored
                         // then.
                         if (engine.state() == BatchState::Idle)
                             return;
                         // `last` is inclusive: rows 3 to 5 give mid(3, 3), three tasks.
                         const QList<ltvItemData> inserted = tasks.tasks().mid(first, last - first + 1);
                         if (noted) {
                             // Facts are handed over before the rows are inserted, so the engine
                             // already knows them when it takes the task and does not probe that
                             // input again.
                             const QHash<QString, ProbeFacts> known = FactsStillTrue(inserted, *noted);
                             for (auto fact = known.cbegin(); fact != known.cend(); ++fact)
                                 engine.knowFacts(fact.key(), fact.value());
                         }
                         for (int row = first; row <= last; ++row)
                             engine.insertTask(row, tasks.at(row));
                     });
    QObject::connect(&tasks, &TaskQueue::rowsRemoved, &engine, [&engine](const QModelIndex&, int first, int last) {
        // Removing from the last row down keeps the numbers of the rows still to remove valid:
        // removing row 2 first would shift row 5 to 4.
        for (int row = last; row >= first; --row)
            engine.removeTask(row);
    });
    QObject::connect(&tasks, &TaskQueue::rowsMoved, &engine,
                     [&engine](const QModelIndex&, int first, int last, const QModelIndex&, int before) {
                         // The engine takes the model's own move arguments: the inclusive range
                         // and the row it goes before.
                         engine.moveTasks(first, last, before);
                     });
    QObject::connect(&tasks, &TaskQueue::dataChanged, &engine,
                     [&engine, &tasks](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         // Every row in the changed rectangle is handed on again, whatever column
                         // changed.
                         for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                             engine.updateTask(row, tasks.at(row));
                     });
    // A list emptied at once and refilled: every row went, and every row
    // now there is new.
    auto rowsBefore = std::make_shared<int>(0);
    // The count must be read before the reset, since afterwards the list already holds its new
    // rows; the shared pointer keeps the value alive for both lambdas after this function returns.
    QObject::connect(&tasks, &TaskQueue::modelAboutToBeReset, &engine,
                     [&tasks, rowsBefore] { *rowsBefore = tasks.count(); });
    QObject::connect(&tasks, &TaskQueue::modelReset, &engine, [&engine, &tasks, rowsBefore] {
        for (int row = *rowsBefore - 1; row >= 0; --row)
            engine.removeTask(row);
        for (int row = 0; row < tasks.count(); ++row)
            engine.insertTask(row, tasks.at(row));
    });
}
