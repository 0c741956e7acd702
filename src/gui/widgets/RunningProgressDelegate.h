#pragma once

#include "core/tasks/TaskQueue.h"

#include <QStyledItemDelegate>

// The item data role that holds a running task's progress, 0 to 100, in
// its Status cell; a cell without it is no running task's.
inline constexpr int RunningProgressRole = TaskQueue::ProgressRole;

// What a running task's bar says: its percent and the time its run still
// takes ("42% - 00:01:05"), the percent alone while there is no estimate;
// a held run says "Paused" before its percent. `secondsLeft` is -1 for no
// estimate.
QString RunningBarText(const QString& status, int percent, qint64 secondsLeft);

// Draws a running task's Status cell as a progress bar filled to the
// task's progress, with RunningBarText over it; every other cell as usual.
// The numbers live in the task model, the bar only in the drawing.
class RunningProgressDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
