#pragma once

#include <QString>
#include <QStringList>

class TMainForm;

// Every route hands its files to the window's TaskAddQueue and returns at
// once; each file enters the list when its probe has ended, in the order
// the files were given. A path that is listed already, exactly as given, is
// passed over.

// Adds one file as a task.
void AddTaskFile(TMainForm& form, const QString& path);
// Adds the accepted files directly inside a folder, sorted by name without
// regard to case; with "Include subfolders" those of its whole tree, and
// with "Keep the folder structure" each with its output subfolder. "Also
// accept …" adds the other containers to the accepted types of every route.
void AddTaskFolder(TMainForm& form, const QString& folder);
// Queues the paths named on the command line (or listed in one ".tmp" file).
void ImportCommandLine(TMainForm& form, const QStringList& arguments);
// The Add File, Add Dir and drop routes. A dropped path longer than 253
// characters is skipped.
void AddFilesCommand(TMainForm& form);
void AddDirCommand(TMainForm& form);
void DropPaths(TMainForm& form, const QStringList& paths);
