/*
 * Draws a running task's Status cell as a style progress bar: paint reads the progress and the
 * seconds left from the model's roles and lets RunningBarText compose the caption, while cells
 * without progress go to QStyledItemDelegate.
 */
#include "gui/widgets/RunningProgressDelegate.h"

#include "core/tasks/TaskStatus.h"
#include "core/tasks/TimeText.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

QString RunningBarText(const QString& status, int percent, qint64 secondsLeft)
{
    const QString percentText = QString::number(percent) + u'%';
    // A paused run shows its status text and then the percent, with no estimate even when one
    // exists.
    if (status == TaskStatusText(TaskStatus::Paused))
        return status + u' ' + percentText;
    if (secondsLeft < 0)
        return percentText;
    // With 42 percent and 65 seconds left this gives "42% - " followed by SecondsToTimeText(65).
    return percentText + QStringLiteral(" - ") + SecondsToTimeText(double(secondsLeft));
}

void RunningProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const QVariant progress = index.data(RunningProgressRole);
    if (!progress.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's selection background first, so a selected running row
    // still reads as selected around its bar.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The text is cleared so that the status word is not drawn under the bar.
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionProgressBar bar;
    bar.direction = option.direction;
    bar.fontMetrics = option.fontMetrics;
    bar.palette = option.palette;
    bar.state = option.state | QStyle::State_Horizontal;
    bar.rect = option.rect.adjusted(1, 1, -1, -1);
    bar.minimum = 0;
    bar.maximum = 100;
    // Progress out of range is clamped: 130 shows as 100, -5 as 0.
    bar.progress = qBound(0, progress.toInt(), 100);
    const QVariant secondsLeft = index.data(TaskQueue::TimeLeftRole);
    bar.text = RunningBarText(index.data(Qt::DisplayRole).toString(), bar.progress,
                              secondsLeft.isValid() ? secondsLeft.toLongLong() : -1);
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
}
