#include "gui/window/TaskEditing.h"

#include "core/platform/NumberText.h"
#include "core/platform/PathRules.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/RemovalUndo.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"
#include "core/tasks/TimeText.h"
#include "gui/platform/Desktop.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/ProfilePanel.h"
#include "gui/window/SubfolderRow.h"
#include "gui/window/TaskAddQueue.h"
#include "gui/window/TaskListPanel.h"
#include "gui/window/WindowCommands.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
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

TaskEditing::TaskEditing(const TaskListContext& parts, TaskAddQueue& adding, QObject* parent)
    : QObject(parent), m_parts(parts), m_list(parts.panel->list()), m_adding(adding)
{
    QTreeView* list = m_list;
    connect(m_parts.panel->popup(), &QMenu::aboutToHide, this, &TaskEditing::restoreCommands);
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_movingTasks)
            ShowTaskInOutputGrid();
    });
    connect(list, &QTreeView::clicked, this, &TaskEditing::ShowTaskInOutputGrid);
    connect(list, &QWidget::customContextMenuRequested, this, &TaskEditing::PopupMenu);
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
}

void TaskEditing::clearOutputGrid()
{
    m_gridTask = QPersistentModelIndex();
    ValueListEditor* grid = m_parts.groups->outputGrid();
    grid->SetValues(kNewFileName, QString());
    grid->SetValues(kStartTime, QString());
    grid->SetValues(kEndTime, QString());
    ShowSubfolderRow(*grid, QString());
}

// The tasks trade places while the rows keep theirs, so the selection is
// moved with the task that was selected; the row passed over loses its own.
void TaskEditing::exchangeTasks(int selectedRow, int otherRow)
{
    m_movingTasks = true;
    m_parts.tasks->swap(selectedRow, otherRow);
    setSelected(m_parts.panel->list(), otherRow, true);
    setSelected(m_parts.panel->list(), selectedRow, false);
    m_movingTasks = false;
}

bool TaskEditing::isFixed(int row) const
{
    return m_parts.taskFixed && m_parts.taskFixed(row);
}

bool TaskEditing::isBatchBusy() const
{
    return m_parts.batchBusy && m_parts.batchBusy();
}

QList<int> TaskEditing::changeableSelectedRows() const
{
    QList<int> rows = selectedRows(m_parts.panel->list());
    rows.removeIf([this](int row) { return isFixed(row); });
    return rows;
}

void TaskEditing::RemoveSelectedTasks()
{
    // During a batch only the tasks still waiting go.
    m_parts.removals->removeRows(changeableSelectedRows());
    clearOutputGrid();
    if (m_parts.tasks->isEmpty())
        SetListCommandsEnabled(m_parts, false);
}

void TaskEditing::ClearTasks()
{
    if (isBatchBusy())
        return;
    // Files of a folder still being added would otherwise keep arriving in
    // the list the user has just emptied.
    m_adding.clear();
    m_parts.removals->removeAll();
    clearOutputGrid();
    SetListCommandsEnabled(m_parts, false);
}

void TaskEditing::UndoRemoval()
{
    if (isBatchBusy() || !m_parts.removals->canUndo())
        return;
    m_parts.removals->undo();
    if (!m_parts.tasks->isEmpty())
        SetListCommandsEnabled(m_parts, true);
}

void TaskEditing::MoveTasksUp()
{
    if (!anySelected(m_parts.panel->list()))
        return;
    // A waiting task may pass a started one, which keeps its run.
    for (int row = 1; row < m_parts.tasks->count(); ++row) {
        if (isSelected(m_parts.panel->list(), row) && !isFixed(row))
            exchangeTasks(row, row - 1);
    }
}

void TaskEditing::MoveTasksDown()
{
    if (!anySelected(m_parts.panel->list()))
        return;
    for (int row = m_parts.tasks->count() - 2; row >= 0; --row) {
        if (isSelected(m_parts.panel->list(), row) && !isFixed(row))
            exchangeTasks(row, row + 1);
    }
}

void TaskEditing::ShowTaskInOutputGrid()
{
    const int row = firstSelectedRow(m_parts.panel->list());
    if (row < 0) {
        clearOutputGrid();
        return;
    }
    m_gridTask = m_parts.tasks->index(row, 0);
    const ltvItemData task = m_parts.tasks->at(row);
    ValueListEditor* grid = m_parts.groups->outputGrid();
    // The name is shown with the extension of the profile chosen now, which
    // is the one the conversion will use.
    grid->SetValues(kNewFileName, task.OutputName + *m_parts.profileExt);
    grid->SetValues(kStartTime, task.ClipStart);
    grid->SetValues(kEndTime, task.ClipEnd);
    ShowSubfolderRow(*grid, m_gridTask.data(TaskQueue::FieldRoleOf(TaskSubfolderField)).toString());
}

void TaskEditing::ValidateOutputGrid()
{
    // The task the grid shows, which the user is editing; the selection may
    // have moved on since it was shown.
    if (!m_gridTask.isValid())
        return;
    const int row = m_gridTask.row();
    // A task the batch has taken keeps what it started with.
    if (isFixed(row)) {
        ShowTaskInOutputGrid();
        return;
    }
    const ltvItemData before = m_parts.tasks->at(row);
    ltvItemData task = before;

    ValueListEditor* grid = m_parts.groups->outputGrid();
    const QString name = grid->Values(QStringLiteral("New Filename"));
    task.OutputExt = OutputExtensionOf(name);
    // The name is what remains without that extension, so that a typed
    // name with a dot in it keeps the part before the last one.
    task.OutputName = name.left(name.size() - task.OutputExt.size());
    // Emptied (or left with only an extension), the name falls back to the
    // input's own, as a fresh row has it: an output named only ".mp4" is a
    // hidden file whose format ffmpeg cannot tell.
    if (task.OutputName.isEmpty()) {
        task.OutputName = InputOutputName(task.FileName);
        task.OutputExt = *m_parts.profileExt;
    }
    // A name that would put the output in another folder, or hide it, is
    // refused; the task keeps the name it had, and the grid shows it again.
    const bool nameRefused = task.OutputName != before.OutputName && !IsPlainOutputName(task.OutputName, task.FileName);
    if (nameRefused) {
        task.OutputName = before.OutputName;
        task.OutputExt = before.OutputExt;
        grid->SetValues(kNewFileName, before.OutputName + *m_parts.profileExt);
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

    m_parts.tasks->setOutputName(row, task.OutputName, task.OutputExt);
    m_parts.tasks->setClip(row, start, end);
    if (nameRefused) {
        Desktop::current().message(
            m_parts.window, Desktop::Icon::Warning, QStringLiteral("New Filename"),
            QStringLiteral("\"%1\" cannot be the name of an output file. The name of an output file holds no \"/\" "
                           "or \"\\\", does not start with a dot, holds no control characters and is not only "
                           "blanks.\nThe task keeps the name \"%2\".")
                .arg(name, task.OutputName + *m_parts.profileExt),
            QMessageBox::Ok);
    }
}

void TaskEditing::OutputGridMouseDown()
{
    ValueListEditor* grid = m_parts.groups->outputGrid();
    if (!grid->Values(QStringLiteral("New Filename")).isEmpty()) {
        RefreshAllGrids();
        return;
    }
    // An empty name means no task is shown, so there is nothing to edit.
    Desktop::current().balloonTip(toolUnderMouse(grid), 1, QStringLiteral("Tip:"),
                                  QStringLiteral("Please select a file in Task List."));
    closeEditor(grid);
    // The press itself may open an editor on the cell it lands on.
    QTimer::singleShot(0, grid, [grid] { closeEditor(grid); });
}

void TaskEditing::RefreshAllGrids()
{
    const ParameterGrids& grids = m_parts.groups->grids();
    for (ValueListEditor* grid : {m_parts.groups->outputGrid(), grids.video, grids.audio, grids.advanced})
        grid->Refresh();
}

void TaskEditing::updatePopupMenu()
{
    const TaskListContext& parts = m_parts;
    const WindowCommands& commands = *parts.commands;
    const bool selection = anySelected(parts.panel->list());
    // While the menu is open its items say what applies to the selection;
    // the commands' own states come back when it closes.
    restoreCommands();
    for (QAction* command : {commands.remove, commands.clear, commands.undo, commands.addFile, commands.addDir})
        m_heldStates.append({command, command->isEnabled()});
    commands.open->setEnabled(selection);
    commands.showLog->setEnabled(parts.tasks->hasLog(firstSelectedRow(parts.panel->list())));
    commands.remove->setEnabled(!changeableSelectedRows().isEmpty());
    commands.clear->setEnabled(!parts.tasks->isEmpty() && !isBatchBusy());
    commands.undo->setEnabled(parts.removals->canUndo() && !isBatchBusy());
    commands.addFile->setEnabled(true);
    commands.addDir->setEnabled(true);
}

void TaskEditing::restoreCommands()
{
    for (const auto& [command, enabled] : std::exchange(m_heldStates, {}))
        command->setEnabled(enabled);
}

void TaskEditing::PopupMenu(const QPoint& position)
{
    QTreeView* list = m_parts.panel->list();
    if (!list->isEnabled())
        return;
    updatePopupMenu();
    m_parts.panel->popup()->popup(list->viewport()->mapToGlobal(position));
}

void TaskEditing::ShowEncoderLog()
{
    const int row = firstSelectedRow(m_parts.panel->list());
    if (!m_parts.tasks->hasLog(row))
        return;
    emit logWanted(m_parts.tasks->at(row).FileName, m_parts.tasks->log(row));
}

void TaskEditing::resizeTaskColumns()
{
    // Shares of a width change for "Input File", "Length", "Size" and "Status".
    constexpr std::array<double, 4> kShares{0.49, 0.17, 0.15, 0.19};
    QTreeView* list = m_parts.panel->list();
    const int width = list->width();
    const int change = width - list->property("tag").toInt();
    list->setProperty("tag", width);
    if (change == 0)
        return;
    for (int column = 0; column < int(kShares.size()); ++column)
        list->setColumnWidth(column, list->columnWidth(column) + int(RoundHalfEven(change * kShares[size_t(column)])));
}

bool TaskEditing::taskListKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
        ClearTasks();
        return true;
    case Qt::Key_Delete:
        RemoveSelectedTasks();
        return true;
    default:
        return false;
    }
}

bool TaskEditing::eventFilter(QObject* watched, QEvent* event)
{
    // The list's own widgets still send events while the list is being
    // destroyed, when it is a QTreeView no more: it is asked for its
    // viewport only for a click, which cannot come then.
    QTreeView* list = m_list;
    if (watched == list && event->type() == QEvent::KeyPress) {
        if (taskListKeyDown(static_cast<QKeyEvent*>(event)->key()))
            return true;
    } else if (watched == list && event->type() == QEvent::Resize) {
        resizeTaskColumns();
    } else if (event->type() == QEvent::MouseButtonRelease && watched == list->viewport()) {
        // A click on empty space selects nothing and still refreshes the output grid.
        if (!list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid())
            QTimer::singleShot(0, this, &TaskEditing::ShowTaskInOutputGrid);
    }
    return QObject::eventFilter(watched, event);
}
