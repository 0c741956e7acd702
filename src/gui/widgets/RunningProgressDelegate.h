#pragma once

#include "core/tasks/TaskQueue.h"

#include <QStyledItemDelegate>

// The item data role that holds a running task's progress, 0 to 100, in
// its Status cell; a cell without it is no running task's.
inline constexpr int RunningProgressRole = TaskQueue::ProgressRole;

// Draws a running task's Status cell as a progress bar filled to the
// task's progress, with the cell's own text ("Converting", "Paused") over
// it; every other cell as usual. The number lives in the task model, the
// bar only in the drawing.
class RunningProgressDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
