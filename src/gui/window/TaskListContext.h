#pragma once

#include "gui/window/AddingChoices.h"

#include "core/conversion/BatchEngine.h"

#include <QHash>
#include <QString>

#include <functional>

class Preferences;
class ProfilePanel;
class RemovalUndo;
class TaskListPanel;
class TaskQueue;
class WindowCommands;

// What the task list's commands drive: the tasks, the panel that shows them
// with its pop-up menu, the groups beside the list and the window's
// commands. The window fills it in once its panels and core objects exist;
// adding and editing get it instead of the window.
struct TaskListContext {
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

    TaskListPanel* panel = nullptr;
    // The output grid shows and edits one task; the parameter grids beside
    // it are refreshed with it.
    ProfilePanel* groups = nullptr;
    WindowCommands* commands = nullptr;

    // True while a batch runs: nothing removed comes back then, and the
    // list is not cleared.
    std::function<bool()> batchBusy;
    // True for a task that the running batch has started or ended: it is
    // neither moved nor removed nor edited.
    std::function<bool(int row)> taskFixed;
};

// Enables or disables the list commands together.
void SetListCommandsEnabled(const TaskListContext& context, bool enabled);
