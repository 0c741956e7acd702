#pragma once

#include "core/tasks/TaskRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The task queue kept on disk, so that a list of files survives closing the
// program, a crash or a restart of the machine. The file is plain text:
// a header section with the folder the program was working in when it
// wrote the file, then one section per task with every text of its record
// (the row's caption and its ten sub-items, status included) and its output
// subfolder, in list order, and last the files given to the list whose
// probes had not ended, in the order they were given. Texts are written
// escaped, so that any text (line ends, "=", "[", any script) reads back
// exactly as it was. Input files are written with absolute paths.

// A file given to the list that had not entered it yet, with the output
// subfolder it brings.
struct WaitingFile {
    QString path;
    QString subfolder;

    bool operator==(const WaitingFile& other) const { return path == other.path && subfolder == other.subfolder; }
};

// What reading the queue file gave.
struct QueueReading {
    // The tasks to restore, in list order.
    QList<ltvItemData> tasks;
    // The files still to be probed and added after them, in order.
    QList<WaitingFile> waiting;
    // The inputs of tasks that an earlier version saved by a relative path,
    // from a folder the file does not tell, and that are not found from the
    // current folder either. They are not restored; the file is kept as
    // UnresolvedQueueFilePath.
    QStringList unresolved;
    // Why the file could not be used; empty when it could (or did not exist).
    QString problem;
};

// The queue file that belongs with a preferences file: beside it, so that
// it follows the preferences wherever they are kept.
QString QueueFilePathFor(const QString& preferencesFile);

// Where a damaged queue file is kept aside, so that the next write cannot
// destroy what may still be recovered from it by hand.
QString DamagedQueueFilePath(const QString& queueFile);
// Where a queue file with tasks that could not be found is kept, so that
// they can still be looked up by hand.
QString UnresolvedQueueFilePath(const QString& queueFile);

// Writes the tasks to the file in one step: the new content replaces the old
// file only when it is complete, so a crash or a full disk never leaves a
// half-written queue. Throws IniFileError when the file cannot be written.
void WriteQueueFile(const QString& path, const QList<ltvItemData>& tasks, const QList<WaitingFile>& waiting = {});
// The same in two steps: the file's content, made from the tasks where they
// live, and its writing, which may happen on another thread.
QByteArray QueueFileContent(const QList<ltvItemData>& tasks, const QList<WaitingFile>& waiting = {});
void WriteQueueBytes(const QString& path, const QByteArray& content);

// Reads the tasks back. A missing file is an empty queue. A relative input
// path (written by an earlier version) is resolved against the folder the
// file was written from; a file without that folder has it resolved against
// the current folder when the input is there, and otherwise listed in
// `unresolved`. A task or waiting file whose input file no longer exists
// (as `inputExists` tells) is left out; a task that
// was converting (or paused) when the program ended comes back as "Stop",
// since its run did not finish. A file that cannot be read or is damaged
// gives no tasks at all and the reason, and is renamed to its
// DamagedQueueFilePath (replacing an earlier one).
QueueReading ReadQueueFile(const QString& path, const std::function<bool(const QString&)>& inputExists = {});
