#include "gui/window/TaskAdding.h"

#include "core/tasks/InputFiles.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TaskQueue.h"
#include "gui/platform/Desktop.h"
#include "gui/window/AddingChoices.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAddQueue.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QTreeView>

namespace {

// The longest dropped path taken. A longer one is skipped whole: cut short
// it would name some other file or folder.
constexpr qsizetype MaxDroppedPathLength = 253;

void EnableListCommandsIfTasks(TMainForm& form)
{
    if (!form.Tasks->isEmpty())
        form.SetListCommandsEnabled(true);
}

void AppendFolder(TMainForm& form, const QString& folder, const AddingChoices& choices)
{
    const FolderFiles listed = ListFolderFiles(folder, choices);
    TaskAddQueue::of(form).append(listed.files, listed.subfolders);
}

} // namespace

void AddTaskFile(TMainForm& form, const QString& path)
{
    TaskAddQueue::of(form).append({path});
}

void AddTaskFolder(TMainForm& form, const QString& folder)
{
    AppendFolder(form, folder, CurrentAddingChoices(form));
}

void ImportCommandLine(TMainForm& form, const QStringList& arguments)
{
    // One list for the queue, so that the files keep the order they were
    // named in whatever order their probes end. What is passed over is
    // passed over without a word, as it always was.
    const AddingChoices choices = CurrentAddingChoices(form);
    InputGathering how;
    how.recursive = choices.includeSubfolders;
    const CommandLineInputs inputs = GatherCommandLineInputs(arguments, choices.extensions, choices.mask, how);
    TaskAddQueue::of(form).append(inputs.files,
                                  choices.keepFolderStructure ? inputs.subfolders : QHash<QString, QString>());
}

void AddFilesCommand(TMainForm& form)
{
    const QStringList files =
        Desktop::current().openFileNames(&form, ToQtNameFilter(CurrentAddingChoices(form).openDialogFilter));
    // The order earlier versions used and users know: the second entry
    // through the last, then the first.
    QStringList ordered = files.mid(1);
    if (!files.isEmpty())
        ordered.append(files.first());
    TaskAddQueue& adding = TaskAddQueue::of(form);
    adding.append(ordered);

    // A list of one row shows that task in the output grid, once the files
    // chosen here are in.
    adding.afterAdding([&form] {
        QTreeView* list = form.ltvTask;
        if (form.Tasks->count() == 1) {
            const QModelIndex only = list->model()->index(0, 0);
            list->setCurrentIndex(only);
            list->selectionModel()->select(only, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            form.ltvTaskClick();
        }
    });
    form.ltvTask->setFocus();
    EnableListCommandsIfTasks(form);
}

void AddDirCommand(TMainForm& form)
{
    QString folder;
    if (Desktop::current().browseForFolder(&form, QStringLiteral("Add a directory to the Task List"), &folder))
        AddTaskFolder(form, folder);
    form.ltvTask->setFocus();
    EnableListCommandsIfTasks(form);
}

void DropPaths(TMainForm& form, const QStringList& paths)
{
    // A running conversion disables the list, and no task joins a running batch.
    if (!form.ltvTask->isEnabled())
        return;
    const AddingChoices choices = CurrentAddingChoices(form);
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
    TaskAddQueue::of(form).append(dropped.files, dropped.subfolders);
    EnableListCommandsIfTasks(form);
}
