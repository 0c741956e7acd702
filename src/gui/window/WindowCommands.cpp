/*
 * Builds the main window's actions and sets which of them start enabled. Each action is owned by
 * the commands object and added to the window, so that its keys work anywhere there. Later calls
 * switch groups of them: the list commands together, and Stop, Clear, Settings and the
 * list-editing commands by whether a batch runs.
 */
#include "gui/window/WindowCommands.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace {

// The button text falls back to the long text when none is given; an empty key sequence leaves the
// action without a shortcut.
QAction* newCommand(QWidget* window, QObject* owner, const char* name, const QString& text,
                    const QString& buttonText = {}, const QKeySequence& keys = {})
{
    auto* action = new QAction(text, owner);
    action->setObjectName(QLatin1StringView(name));
    const QString shortText = buttonText.isEmpty() ? text : buttonText;
    action->setIconText(shortText);
    action->setToolTip(shortText);
    action->setShortcut(keys);
    // The buttons show the glyphs; the menu keeps to words.
    action->setIconVisibleInMenu(false);
    // Added to the window, the action's shortcut answers wherever the focus is in it, since
    // actions take the window shortcut context by default.
    window->addAction(action);
    return action;
}

} // namespace

// The QObject base is built before these members, so `this` can already own each action.
WindowCommands::WindowCommands(QWidget* window)
    : QObject(window), addFile(newCommand(window, this, "actAddFile", QStringLiteral("Add Files..."),
                                          QStringLiteral("Add File"), QKeySequence(Qt::CTRL | Qt::Key_O))),
      addDir(newCommand(window, this, "actAddDir", QStringLiteral("Add Directorys..."), QStringLiteral("Add Dir"),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O))),
      remove(newCommand(window, this, "actRemove", QStringLiteral("Remove"), QStringLiteral("Delete"))),
      clear(newCommand(window, this, "actClear", QStringLiteral("Clear"))),
      undo(newCommand(window, this, "actUndo", QStringLiteral("Undo"), {}, QKeySequence(Qt::CTRL | Qt::Key_Z))),
      moveUp(newCommand(window, this, "actMoveUp", QStringLiteral("Move Up"), {}, QKeySequence(Qt::CTRL | Qt::Key_Up))),
      moveDown(newCommand(window, this, "actMoveDown", QStringLiteral("Move Down"), {},
                          QKeySequence(Qt::CTRL | Qt::Key_Down))),
      start(newCommand(window, this, "actStart", QStringLiteral("Start"), {}, QKeySequence(Qt::CTRL | Qt::Key_Return))),
      stop(newCommand(window, this, "actStop", QStringLiteral("Stop"))),
      pause(newCommand(window, this, "actPause", QStringLiteral("Pause"), {}, QKeySequence(Qt::CTRL | Qt::Key_P))),
      settings(newCommand(window, this, "actSettings", QStringLiteral("Settings"))),
      about(newCommand(window, this, "actAbout", QStringLiteral("About"))),
      help(newCommand(window, this, "actHelp", QStringLiteral("Help"), {}, QKeySequence(Qt::Key_F1))),
      open(newCommand(window, this, "actOpen", QStringLiteral("Open"))),
      showLog(newCommand(window, this, "actShowLog", QStringLiteral("Show Encoder Log")))
{
    // At start the list is empty and no batch runs, so the list commands, Stop and Pause begin
    // disabled.
    setListCommandsEnabled(false);
    stop->setEnabled(false);
    pause->setEnabled(false);
}

void WindowCommands::setListCommandsEnabled(bool enabled)
{
    for (QAction* command : {moveUp, moveDown, remove, clear, start})
        command->setEnabled(enabled);
}

void WindowCommands::showBatchBusy(bool busy, bool haveTasks)
{
    // Files may be added during a batch and the tasks that wait moved or
    // removed (the editing refuses the started ones); Clear and the
    // settings would change what runs.
    settings->setEnabled(!busy);
    // Move Up, Move Down and Remove follow only haveTasks, busy or not; Start and Pause are left
    // as they stand.
    for (QAction* command : {moveUp, moveDown, remove})
        command->setEnabled(haveTasks);
    // For example, busy with tasks leaves Clear off and Stop on; idle with tasks turns Clear on
    // and Stop off.
    clear->setEnabled(!busy && haveTasks);
    stop->setEnabled(busy);
}
