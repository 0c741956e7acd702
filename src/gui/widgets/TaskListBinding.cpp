#include "gui/widgets/TaskListBinding.h"

#include "core/conversion/EncoderLog.h"
#include "core/tasks/TaskQueue.h"

#include <QBrush>
#include <QTreeWidget>

namespace {

constexpr int StatusColumn = 3;

// Column 0 is the caption (the input path); sub-item k lives in column k + 1.
void showTask(QTreeWidgetItem* item, const ltvItemData& task, const QByteArray& log)
{
    for (int index = -1; index < TaskSubItemCount; ++index)
        item->setText(index + 1, TaskField(task, index));
    // In a long list the files that failed must catch the eye, and the
    // pointer on one tells why.
    const bool failed = task.Status == QStringLiteral("Failed");
    item->setForeground(StatusColumn, failed ? QBrush(FailedStatusColour) : QBrush());
    item->setToolTip(StatusColumn, failed ? FailureReason(log) : QString());
}

} // namespace

TaskListBinding::TaskListBinding(TaskQueue& queue, QTreeWidget* list) : QObject(list), m_queue(queue), m_list(list)
{
    for (int row = 0; row < m_queue.count(); ++row)
        insertRow(row);
    connect(&m_queue, &TaskQueue::appended, this, &TaskListBinding::insertRow);
    connect(&m_queue, &TaskQueue::inserted, this, &TaskListBinding::insertRow);
    connect(&m_queue, &TaskQueue::changed, this, &TaskListBinding::showRow);
    connect(&m_queue, &TaskQueue::removed, this, &TaskListBinding::removeRow);
    connect(&m_queue, &TaskQueue::cleared, this, &TaskListBinding::clearRows);
}

void TaskListBinding::insertRow(int row)
{
    // Filled before it joins the list, the row costs the view one insertion
    // rather than one update per text.
    auto* item = new QTreeWidgetItem;
    showTask(item, m_queue.at(row), m_queue.log(row));
    m_list->insertTopLevelItem(row, item);
}

void TaskListBinding::showRow(int row)
{
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
        showTask(item, m_queue.at(row), m_queue.log(row));
    }
}

void TaskListBinding::removeRow(int row)
{
    delete m_list->takeTopLevelItem(row);
}

void TaskListBinding::clearRows()
{
    m_list->clear();
}
