#include "gui/window/TaskEditing.h"

#include "core/platform/NumberText.h"
#include "core/platform/PathRules.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/RemovalUndo.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"
#include "core/tasks/TimeText.h"
#include "gui/dialogs/TLogForm.h"
#include "gui/platform/Desktop.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/SubfolderRow.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAddQueue.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <array>

namespace {

const QString kNewFileName = QStringLiteral("New FileName");
const QString kStartTime = QStringLiteral("Start Time");
const QString kEndTime = QStringLiteral("End Time");

// The rows selected in the list, in row order.
QList<int> selectedRows(const QTreeView* list)
{
    QList<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool isSelected(const QTreeView* list, int row)
{
    return list->selectionModel()->isRowSelected(row);
}

void setSelected(QTreeView* list, int row, bool selected)
{
    const QModelIndex index = list->model()->index(row, 0);
    if (index.isValid())
        list->selectionModel()->select(index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                  QItemSelectionModel::Rows);
}

// The selected row with the lowest index, -1 when none is selected.
int firstSelectedRow(const QTreeView* list)
{
    const QList<int> rows = selectedRows(list);
    return rows.isEmpty() ? -1 : rows.constFirst();
}

bool anySelected(const QTreeView* list)
{
    return list->selectionModel()->hasSelection();
}

void clearOutputGrid(TMainForm& form)
{
    form.OutputGridTask = QPersistentModelIndex();
    form.SetGridValue(0, kNewFileName, QString());
    form.SetGridValue(0, kStartTime, QString());
    form.SetGridValue(0, kEndTime, QString());
    ShowSubfolderRow(*form.vleOutput, QString());
}

// The tasks trade places while the rows keep theirs, so the selection is
// moved with the task that was selected; the row passed over loses its own.
void exchangeTasks(TMainForm& form, int selectedRow, int otherRow)
{
    form.MovingTasks = true;
    form.Tasks->swap(selectedRow, otherRow);
    setSelected(form.ltvTask, otherRow, true);
    setSelected(form.ltvTask, selectedRow, false);
    form.MovingTasks = false;
}

// Closes the output grid's in-place editor. What was typed into it is
// taken first, as leaving the cell would.
void closeEditor(ValueListEditor* grid)
{
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = grid->itemDelegate();
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// The window under the mouse pointer when it lies in the grid (the press
// that brought us here happened there); the grid itself otherwise.
QWidget* toolUnderMouse(ValueListEditor* grid)
{
    QWidget* underMouse = QApplication::widgetAt(QCursor::pos());
    return underMouse && (underMouse == grid || grid->isAncestorOf(underMouse)) ? underMouse : grid;
}

} // namespace

void RemoveSelectedTasks(TMainForm& form)
{
    form.Removals->removeRows(selectedRows(form.ltvTask));
    clearOutputGrid(form);
    if (form.Tasks->isEmpty())
        form.SetListCommandsEnabled(false);
}

void ClearTasks(TMainForm& form)
{
    // Files of a folder still being added would otherwise keep arriving in
    // the list the user has just emptied.
    TaskAddQueue::of(form).clear();
    form.Removals->removeAll();
    clearOutputGrid(form);
    form.SetListCommandsEnabled(false);
}

void UndoRemoval(TMainForm& form)
{
    if (form.Driver->IsBusy() || !form.Removals->canUndo())
        return;
    form.Removals->undo();
    if (!form.Tasks->isEmpty())
        form.SetListCommandsEnabled(true);
}

void MoveTasksUp(TMainForm& form)
{
    if (!anySelected(form.ltvTask))
        return;
    for (int row = 1; row < form.Tasks->count(); ++row) {
        if (isSelected(form.ltvTask, row))
            exchangeTasks(form, row, row - 1);
    }
}

void MoveTasksDown(TMainForm& form)
{
    if (!anySelected(form.ltvTask))
        return;
    for (int row = form.Tasks->count() - 2; row >= 0; --row) {
        if (isSelected(form.ltvTask, row))
            exchangeTasks(form, row, row + 1);
    }
}

void ShowTaskInOutputGrid(TMainForm& form)
{
    const int row = firstSelectedRow(form.ltvTask);
    if (row < 0) {
        clearOutputGrid(form);
        return;
    }
    form.OutputGridTask = form.Tasks->index(row, 0);
    const ltvItemData task = form.Tasks->at(row);
    // The name is shown with the extension of the profile chosen now, which
    // is the one the conversion will use.
    form.SetGridValue(0, kNewFileName, task.OutputName + form.ProfileExt);
    form.SetGridValue(0, kStartTime, task.ClipStart);
    form.SetGridValue(0, kEndTime, task.ClipEnd);
    ShowSubfolderRow(*form.vleOutput, form.OutputGridTask.data(TaskQueue::FieldRoleOf(TaskSubfolderField)).toString());
}

void ValidateOutputGrid(TMainForm& form)
{
    // The task the grid shows, which the user is editing; the selection may
    // have moved on since it was shown.
    if (!form.OutputGridTask.isValid())
        return;
    const int row = form.OutputGridTask.row();
    ltvItemData task = form.Tasks->at(row);

    const ValueListEditor* grid = form.vleOutput;
    const QString name = grid->Values(QStringLiteral("New Filename"));
    task.OutputExt = OutputExtensionOf(name);
    // The name is what remains without that extension, so that a typed
    // folder with a dot in it stays part of the name.
    task.OutputName = name.left(name.size() - task.OutputExt.size());
    // Emptied (or left with only an extension), the name falls back to the
    // input's own, as a fresh row has it: an output named only ".mp4" is a
    // hidden file whose format ffmpeg cannot tell.
    if (task.OutputName.isEmpty()) {
        task.OutputName = BaseName(FileNamePart(task.FileName));
        task.OutputExt = form.ProfileExt;
    }

    double start = TimeTextToSeconds(grid->Values(kStartTime));
    double end = TimeTextToSeconds(grid->Values(kEndTime));
    if (start == -1)
        start = task.ClipStartSec;
    if (end == -1)
        end = task.ClipEndSec;
    // The start is checked against the end as typed; the end then against
    // the start that survived. Neither check looks at the grid again: the
    // grid keeps showing what the user typed.
    if (start < 0 || start >= end || start >= task.SourceEndSec)
        start = task.ClipStartSec;
    if (end <= 0 || end <= start || end <= task.SourceStartSec)
        end = task.ClipEndSec;

    form.Tasks->setOutputName(row, task.OutputName, task.OutputExt);
    form.Tasks->setClip(row, start, end);
}

void OutputGridMouseDown(TMainForm& form)
{
    ValueListEditor* grid = form.vleOutput;
    if (!grid->Values(QStringLiteral("New Filename")).isEmpty()) {
        form.RefreshAllGrids();
        return;
    }
    // An empty name means no task is shown, so there is nothing to edit.
    Desktop::current().balloonTip(toolUnderMouse(grid), 1, QStringLiteral("Tip:"),
                                  QStringLiteral("Please select a file in Task List."));
    closeEditor(grid);
    // The press itself may open an editor on the cell it lands on.
    QTimer::singleShot(0, grid, [grid] { closeEditor(grid); });
}

void UpdatePopupMenu(TMainForm& form)
{
    const bool selection = anySelected(form.ltvTask);
    form.mnuOpen->setEnabled(selection);
    form.mnuShowLog->setEnabled(form.Tasks->hasLog(firstSelectedRow(form.ltvTask)));
    form.mnuRemove->setEnabled(selection);
    form.mnuClear->setEnabled(!form.Tasks->isEmpty());
    form.mnuUndo->setEnabled(form.Removals->canUndo());
    form.mnuAddFiles->setEnabled(true);
    form.mnuAddDirs->setEnabled(true);
}

void ShowEncoderLog(TMainForm& form)
{
    const int row = firstSelectedRow(form.ltvTask);
    if (!form.Tasks->hasLog(row))
        return;
    form.LogForm->ShowLog(form.Tasks->at(row).FileName, form.Tasks->log(row));
}

void ResizeTaskColumns(TMainForm& form)
{
    // Shares of a width change for "Input File", "Length", "Size" and "Status".
    constexpr std::array<double, 4> kShares{0.49, 0.17, 0.15, 0.19};
    QTreeView* list = form.ltvTask;
    const int width = list->width();
    const int change = width - list->property("tag").toInt();
    list->setProperty("tag", width);
    if (change == 0)
        return;
    for (int column = 0; column < int(kShares.size()); ++column)
        list->setColumnWidth(column, list->columnWidth(column) + int(RoundHalfEven(change * kShares[size_t(column)])));
}

bool TaskListKeyDown(TMainForm& form, int key)
{
    switch (key) {
    case Qt::Key_Backspace:
        ClearTasks(form);
        return true;
    case Qt::Key_Delete:
        RemoveSelectedTasks(form);
        return true;
    default:
        return false;
    }
}
