#pragma once

#include "core/tasks/TaskRecord.h"

#include <QList>
#include <QString>

#include <functional>

// The task queue kept on disk, so that a list of files survives closing the
// program, a crash or a restart of the machine. The file is plain text:
// a header section, then one section per task with every text of its
// record (the row's caption and its ten sub-items, status included), in
// list order, and the task's output subfolder where any task has one. Texts
// are written escaped, so that any text (line ends, "=",
// "[", any script) reads back exactly as it was.

// What reading the queue file gave.
struct QueueReading {
    // The tasks to restore, in list order.
    QList<ltvItemData> tasks;
    // Why the file could not be used; empty when it could (or did not exist).
    QString problem;
};

// The queue file that belongs with a preferences file: beside it, so that
// it follows the preferences wherever they are kept.
QString QueueFilePathFor(const QString& preferencesFile);

// Where a damaged queue file is kept aside, so that the next write cannot
// destroy what may still be recovered from it by hand.
QString DamagedQueueFilePath(const QString& queueFile);

// Writes the tasks to the file in one step: the new content replaces the old
// file only when it is complete, so a crash or a full disk never leaves a
// half-written queue. Throws IniFileError when the file cannot be written.
void WriteQueueFile(const QString& path, const QList<ltvItemData>& tasks);

// Reads the tasks back. A missing file is an empty queue. A task whose input
// file no longer exists (as `inputExists` tells) is left out; a task that
// was converting (or paused) when the program ended comes back as "Stop",
// since its run did not finish. A file that cannot be read or is damaged
// gives no tasks at all and the reason, and is renamed to its
// DamagedQueueFilePath (replacing an earlier one).
QueueReading ReadQueueFile(const QString& path, const std::function<bool(const QString&)>& inputExists = {});
