#pragma once

#include "gui/window/TaskListContext.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>

class QAction;
class QPoint;
class QTreeView;
class TaskAddQueue;

// The task list's editing commands and the output grid's handlers. The
// output grid shows, and edits, the task selected first, however the
// selection came about: a click, the arrow, Home, End and Page keys, or the
// program.
class TaskEditing final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskEditing)

public:
    // Clear also drops the files `adding` still has waiting.
    TaskEditing(const TaskListContext& parts, TaskAddQueue& adding, QObject* parent = nullptr);

    // Deletes the selected tasks and empties the output grid; an emptied list
    // disables the list commands (Remove, Delete in the list).
    void RemoveSelectedTasks();
    // Deletes every task, empties the output grid and disables the list commands (Clear, Backspace in the list).
    void ClearTasks();
    // Brings back the tasks the last Remove or Clear took, at their rows; not
    // while a batch runs, whose list must stay as it started (Undo).
    void UndoRemoval();
    // Moves every selected task one place up or down by exchanging the records
    // of neighbouring rows; the row passed over loses its selection
    // (Move Up, Move Down).
    void MoveTasksUp();
    void MoveTasksDown();
    // Fills the output grid from the first selected task, which it then edits
    // (every change of the selection).
    void ShowTaskInOutputGrid();
    // Stores the output grid's values into the task it shows, once a value is edited.
    void ValidateOutputGrid();
    // A press on the output grid without a task shown there tells the user to
    // pick one.
    void OutputGridMouseDown();
    // Opens the list's pop-up menu at `position` of the list's viewport, its
    // items enabled for the list's state.
    void PopupMenu(const QPoint& position);
    // Asks for the encoder's output of the first selected task, when it has
    // run (Show Encoder Log).
    void ShowEncoderLog();
    // Refreshes the output grid and the parameter grids beside it.
    void RefreshAllGrids();

signals:
    // The encoder's output of a task's run, to be shown.
    void logWanted(const QString& fileName, const QByteArray& log);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isFixed(int row) const;
    bool isBatchBusy() const;
    // The selected rows that may be removed or moved now, in row order.
    QList<int> changeableSelectedRows() const;
    void clearOutputGrid();
    void exchangeTasks(int selectedRow, int otherRow);
    void updatePopupMenu();
    void restoreCommands();
    // Spreads a change of the list's width over its columns.
    void resizeTaskColumns();
    // Delete and Backspace in the task list; true when the key was handled.
    bool taskListKeyDown(int key);

    TaskListContext m_parts;
    // The list, kept from the start: its panel is no panel any more while it
    // is destroyed, and the list's widgets still send events then.
    QTreeView* m_list = nullptr;
    TaskAddQueue& m_adding;
    // The task the output grid shows and edits, in the tasks; invalid for
    // none. It follows its task wherever rows move, come back or go.
    QPersistentModelIndex m_gridTask;
    // Set while Move Up or Move Down moves the selection along with the
    // tasks: the grid keeps its task then.
    bool m_movingTasks = false;
    // The commands the open pop-up menu shows otherwise than they stand,
    // with the states they go back to.
    QList<std::pair<QAction*, bool>> m_heldStates;
};
