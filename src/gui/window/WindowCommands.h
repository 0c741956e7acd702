#pragma once

#include <QObject>

class QAction;
class QWidget;

// The main window's commands, one action each. An action holds its command's
// text, keys and enabled state; every button and menu item that runs the
// command shows that action, so that they can never disagree. The buttons
// show the short text (`iconText`), the pop-up menu the long one.
class WindowCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowCommands)

public:
    // The actions answer their keys anywhere in `window`.
    explicit WindowCommands(QWidget* window);

    QAction* const addFile;
    QAction* const addDir;
    QAction* const remove;
    QAction* const clear;
    QAction* const undo;
    QAction* const moveUp;
    QAction* const moveDown;
    QAction* const start;
    QAction* const stop;
    // Pauses a running batch and resumes a paused one; its text says which.
    QAction* const pause;
    QAction* const settings;
    QAction* const about;
    QAction* const help;
    // The pop-up menu's own: previews the selected task, shows its encoder log.
    QAction* const open;
    QAction* const showLog;

    // Move Up, Move Down, Remove, Clear and Start: usable while the list
    // holds a task.
    void setListCommandsEnabled(bool enabled);
    // While a batch runs only Clear and the settings are shut; Stop answers
    // only then. `haveTasks` says whether the list commands are open.
    void showBatchBusy(bool busy, bool haveTasks);
};
