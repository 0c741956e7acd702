#include "gui/window/TaskAdding.h"

#include "core/tasks/MediaNames.h"
#include "core/tasks/TaskQueue.h"
#include "gui/platform/Desktop.h"
#include "gui/window/AddingChoices.h"
#include "gui/window/TaskAddQueue.h"
#include "gui/window/TaskListPanel.h"

#include <QAction>
#include <QTreeView>

namespace {

void EnableListCommandsIfTasks(const TaskListContext& parts)
{
    if (!parts.tasks->isEmpty())
        SetListCommandsEnabled(parts, true);
}

AddingChoices CurrentChoices(const TaskAddQueue& adding)
{
    return CurrentAddingChoices(*adding.parts().preferences, adding.parts().standardTypes);
}

} // namespace

void AddTaskFile(TaskAddQueue& adding, const QString& path)
{
    adding.append({path});
}

void AddTaskFolder(TaskAddQueue& adding, const QString& folder)
{
    adding.intake().appendFolder(folder, RulesOf(CurrentChoices(adding)));
}

void ImportCommandLine(TaskAddQueue& adding, const QStringList& arguments)
{
    adding.intake().appendCommandLine(arguments, RulesOf(CurrentChoices(adding)));
}

void AddFilesCommand(TaskAddQueue& adding)
{
    const TaskListContext& parts = adding.parts();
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
        QTreeView* list = parts.panel->list();
        if (parts.tasks->count() == 1) {
            const QModelIndex only = list->model()->index(0, 0);
            list->setCurrentIndex(only);
            list->selectionModel()->select(only, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    });
    parts.panel->list()->setFocus();
    EnableListCommandsIfTasks(parts);
}

void AddDirCommand(TaskAddQueue& adding)
{
    const TaskListContext& parts = adding.parts();
    QString folder;
    if (Desktop::current().browseForFolder(parts.window, QStringLiteral("Add a directory to the Task List"), &folder))
        AddTaskFolder(adding, folder);
    parts.panel->list()->setFocus();
    EnableListCommandsIfTasks(parts);
}

void DropPaths(TaskAddQueue& adding, const QStringList& paths)
{
    // A disabled list refuses dropped files.
    if (!adding.parts().panel->list()->isEnabled())
        return;
    adding.intake().appendDropped(paths, RulesOf(CurrentChoices(adding)));
    EnableListCommandsIfTasks(adding.parts());
}
