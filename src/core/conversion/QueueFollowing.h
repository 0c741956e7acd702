#pragma once

#include <QHash>
#include <QString>

class BatchEngine;
class TaskQueue;
struct ProbedInput;

// Keeps the engine's running batch in step with `tasks`, the list it was
// planned from: rows inserted, removed, moved or edited while it runs are
// handed on to the engine (BatchEngine::insertTask and the rest), so that
// the rows the batch reports stay the rows of the list. Whoever edits the
// list during a batch removes and moves only the tasks that still wait
// (BatchEngine::isWaiting). A task inserted whose input was probed as it was
// added, as `noted` tells, and has not changed since, brings the facts with
// it, so that the batch does not probe it again; `noted` may be nullptr.
void FollowTaskQueue(BatchEngine& engine, const TaskQueue& tasks, const QHash<QString, ProbedInput>* noted = nullptr);
