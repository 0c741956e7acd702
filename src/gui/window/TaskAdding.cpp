#include "gui/window/TaskAdding.h"

#include "core/tasks/InputFiles.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TaskQueue.h"
#include "gui/platform/Desktop.h"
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

// The accepted files directly inside a folder, sorted by name without
// regard to case, each with the folder's path.
QStringList FolderFiles(const TMainForm& form, const QString& folder)
{
    return AcceptedFilesIn(folder, form.InputMask);
}

} // namespace

void AddTaskFile(TMainForm& form, const QString& path)
{
    TaskAddQueue::of(form).append({path});
}

void AddTaskFolder(TMainForm& form, const QString& folder)
{
    TaskAddQueue::of(form).append(FolderFiles(form, folder));
}

void ImportCommandLine(TMainForm& form, const QStringList& arguments)
{
    // One list for the queue, so that the files keep the order they were
    // named in whatever order their probes end. What is passed over is
    // passed over without a word, as it always was.
    TaskAddQueue::of(form).append(GatherCommandLineInputs(arguments, form.InputExtensions, form.InputMask).files);
}

void AddFilesCommand(TMainForm& form)
{
    const QStringList files = Desktop::current().openFileNames(&form, ToQtNameFilter(form.OpenDialogFilter));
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
        TaskAddQueue::of(form).append(FolderFiles(form, folder));
    form.ltvTask->setFocus();
    EnableListCommandsIfTasks(form);
}

void DropPaths(TMainForm& form, const QStringList& paths)
{
    // A running conversion disables the list, and no task joins a running batch.
    if (!form.ltvTask->isEnabled())
        return;
    QStringList files;
    for (const QString& path : paths) {
        if (path.size() > MaxDroppedPathLength)
            continue;
        if (QFileInfo(path).isDir())
            files += FolderFiles(form, path);
        else if (HasInputExtension(path, form.InputExtensions))
            files.append(path);
    }
    TaskAddQueue::of(form).append(files);
    EnableListCommandsIfTasks(form);
}
