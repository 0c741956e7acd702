#pragma once

#include <QString>
#include <QStringList>

class TaskAddQueue;

// Every route hands its files to the TaskAddQueue and returns at
// once; each file enters the list when its probe has ended, in the order
// the files were given. A path that is listed already, exactly as given, is
// passed over.

// Adds one file as a task.
void AddTaskFile(TaskAddQueue& adding, const QString& path);
// Adds the accepted files directly inside a folder, sorted by name without
// regard to case; with "Include subfolders" those of its whole tree, and
// with "Keep the folder structure" each with its output subfolder. "Also
// accept …" adds the other containers to the accepted types of every route.
void AddTaskFolder(TaskAddQueue& adding, const QString& folder);
// Queues the paths named on the command line (or listed in one ".tmp" file).
void ImportCommandLine(TaskAddQueue& adding, const QStringList& arguments);
// The Add File, Add Dir and drop routes. A dropped path longer than 253
// characters is skipped.
void AddFilesCommand(TaskAddQueue& adding);
void AddDirCommand(TaskAddQueue& adding);
void DropPaths(TaskAddQueue& adding, const QStringList& paths);
