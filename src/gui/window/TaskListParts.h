#pragma once

#include "gui/widgets/ParameterGrids.h"
#include "gui/window/AddingChoices.h"

#include "core/conversion/BatchEngine.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class Preferences;
class QAction;
class QMenu;
class QTreeView;
class QWidget;
class RemovalUndo;
class TaskQueue;
class ValueListEditor;

// What the task list's commands drive: the tasks and the view that shows
// them, the grids beside the list, the list's pop-up menu and the commands
// that follow whether the list holds a task. The window fills it in once its
// widgets and core objects exist; adding and editing get it instead of the
// window.
struct TaskListParts {
    // The parent of the dialogs the commands open.
    QWidget* window = nullptr;
    TaskQueue* tasks = nullptr;
    // Remove and Clear go through it, so that the last of them can be undone.
    RemovalUndo* removals = nullptr;
    const Preferences* preferences = nullptr;
    // The encoder that probes each file before it enters the list.
    QString encoderPath;
    // Where what each probe found is noted, by path, for the batches.
    QHash<QString, ProbedInput>* probedInputs = nullptr;
    // What the list accepts while the preferences add no other types.
    AcceptedTypes standardTypes;
    // "." + the type of the profile in the grids; a new task's output takes it.
    const QString* profileExt = nullptr;

    QTreeView* list = nullptr;
    // The welcome panel, which covers the list until a file is given.
    QWidget* welcome = nullptr;
    // The output grid shows and edits one task; the parameter grids beside
    // it are refreshed with it.
    ValueListEditor* outputGrid = nullptr;
    ParameterGrids grids;

    QMenu* popup = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuShowLog = nullptr;
    QAction* mnuAddFiles = nullptr;
    QAction* mnuAddDirs = nullptr;
    QAction* mnuRemove = nullptr;
    QAction* mnuClear = nullptr;
    QAction* mnuUndo = nullptr;
    // Move Up, Move Down, Remove, Clear and Start: usable while the list
    // holds a task.
    QList<QAction*> listCommands;

    // True while a batch runs: nothing removed comes back then, and the
    // list is not cleared.
    std::function<bool()> batchBusy;
    // True for a task that the running batch has started or ended: it is
    // neither moved nor removed nor edited.
    std::function<bool(int row)> taskFixed;
};

// Enables or disables the list commands together.
void SetListCommandsEnabled(const TaskListParts& parts, bool enabled);
