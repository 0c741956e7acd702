#pragma once

class BatchEngine;
class TaskQueue;

// Keeps the engine's running batch in step with `tasks`, the list it was
// planned from: rows inserted, removed, moved or edited while it runs are
// handed on to the engine (BatchEngine::insertTask and the rest), so that
// the rows the batch reports stay the rows of the list. Whoever edits the
// list during a batch removes and moves only the tasks that still wait
// (BatchEngine::isWaiting).
void FollowTaskQueue(BatchEngine& engine, const TaskQueue& tasks);
