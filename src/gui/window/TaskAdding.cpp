#include "gui/window/TaskAdding.h"

#include "core/tasks/InputFiles.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TaskQueue.h"
#include "gui/platform/Desktop.h"
#include "gui/window/AddingChoices.h"
#include "gui/window/TaskAddQueue.h"

#include <QAction>
#include <QFileInfo>
#include <QTreeView>

namespace {

// The longest dropped path taken. A longer one is skipped whole: cut short
// it would name some other file or folder.
constexpr qsizetype MaxDroppedPathLength = 253;

void EnableListCommandsIfTasks(const TaskListParts& parts)
{
    if (!parts.tasks->isEmpty())
        SetListCommandsEnabled(parts, true);
}

AddingChoices CurrentChoices(const TaskAddQueue& adding)
{
    return CurrentAddingChoices(*adding.parts().preferences, adding.parts().standardTypes);
}

void AppendFolder(TaskAddQueue& adding, const QString& folder, const AddingChoices& choices)
{
    const FolderFiles listed = ListFolderFiles(folder, choices);
    adding.append(listed.files, listed.subfolders);
}

} // namespace

void AddTaskFile(TaskAddQueue& adding, const QString& path)
{
    adding.append({path});
}

void AddTaskFolder(TaskAddQueue& adding, const QString& folder)
{
    AppendFolder(adding, folder, CurrentChoices(adding));
}

void ImportCommandLine(TaskAddQueue& adding, const QStringList& arguments)
{
    // One list for the queue, so that the files keep the order they were
    // named in whatever order their probes end. What is passed over is
    // passed over without a word, as it always was.
    const AddingChoices choices = CurrentChoices(adding);
    InputGathering how;
    how.recursive = choices.includeSubfolders;
    const CommandLineInputs inputs = GatherCommandLineInputs(arguments, choices.extensions, choices.mask, how);
    // A relative path means the folder the program was started from, which
    // the next start may not share: the list keeps the absolute path.
    QStringList files;
    QHash<QString, QString> subfolders;
    for (const QString& file : inputs.files) {
        const QString absolute = QFileInfo(file).absoluteFilePath();
        files.append(absolute);
        if (choices.keepFolderStructure && inputs.subfolders.contains(file))
            subfolders.insert(absolute, inputs.subfolders.value(file));
    }
    adding.append(files, subfolders);
}

void AddFilesCommand(TaskAddQueue& adding)
{
    const TaskListParts& parts = adding.parts();
    const QStringList files =
        Desktop::current().openFileNames(parts.window, ToQtNameFilter(CurrentChoices(adding).openDialogFilter));
    // The order earlier versions used and users know: the second entry
    // through the last, then the first.
    QStringList ordered = files.mid(1);
    if (!files.isEmpty())
        ordered.append(files.first());
    adding.append(ordered);

    // A list of one row shows that task in the output grid, once the files
    // chosen here are in: the grid follows the selection.
    adding.afterAdding([&parts] {
        QTreeView* list = parts.list;
        if (parts.tasks->count() == 1) {
            const QModelIndex only = list->model()->index(0, 0);
            list->setCurrentIndex(only);
            list->selectionModel()->select(only, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    });
    parts.list->setFocus();
    EnableListCommandsIfTasks(parts);
}

void AddDirCommand(TaskAddQueue& adding)
{
    const TaskListParts& parts = adding.parts();
    QString folder;
    if (Desktop::current().browseForFolder(parts.window, QStringLiteral("Add a directory to the Task List"), &folder))
        AddTaskFolder(adding, folder);
    parts.list->setFocus();
    EnableListCommandsIfTasks(parts);
}

void DropPaths(TaskAddQueue& adding, const QStringList& paths)
{
    // A disabled list refuses dropped files.
    if (!adding.parts().list->isEnabled())
        return;
    const AddingChoices choices = CurrentChoices(adding);
    FolderFiles dropped;
    for (const QString& path : paths) {
        if (path.size() > MaxDroppedPathLength)
            continue;
        if (QFileInfo(path).isDir()) {
            const FolderFiles listed = ListFolderFiles(path, choices);
            dropped.files += listed.files;
            for (auto it = listed.subfolders.cbegin(); it != listed.subfolders.cend(); ++it) {
                if (!dropped.subfolders.contains(it.key()))
                    dropped.subfolders.insert(it.key(), it.value());
            }
        } else if (HasInputExtension(path, choices.extensions)) {
            dropped.files.append(path);
        }
    }
    adding.append(dropped.files, dropped.subfolders);
    EnableListCommandsIfTasks(adding.parts());
}
