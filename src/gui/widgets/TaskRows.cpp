/*
 * Copies task fields between a tree widget's top-level rows and task records through TaskField and
 * SetTaskField: field -1 is the caption in column 0, and field k is column k + 1. ReadTask and
 * WriteTask share the selector rule: -2 walks every field, a single valid field copies one, and
 * anything else, or a row that does not exist, copies nothing.
 */
#include "gui/widgets/TaskRows.h"

#include <QTreeWidget>

namespace {

// Sub-item k lives in column k + 1; column 0 is the caption.
void readField(const QTreeWidgetItem* item, int index, ltvItemData& rec)
{
    SetTaskField(rec, index, item->text(index + 1));
}

void writeField(QTreeWidgetItem* item, int index, const ltvItemData& rec)
{
    item->setText(index + 1, TaskField(rec, index));
}

} // namespace

void ReadTask(const QTreeWidget* list, int row, int selector, ltvItemData& rec)
{
    const QTreeWidgetItem* item = list->topLevelItem(row);
    if (!item)
        return;
    if (selector == -2) {
        for (int index = -1; index < TaskSubItemCount; ++index)
            readField(item, index, rec);
    } else if (selector >= -1 && selector < TaskSubItemCount) {
        readField(item, selector, rec);
    }
}

void WriteTask(QTreeWidget* list, int row, int selector, const ltvItemData& rec)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (!item)
        return;
    if (selector == -2) {
        for (int index = -1; index < TaskSubItemCount; ++index)
            writeField(item, index, rec);
    } else if (selector >= -1 && selector < TaskSubItemCount) {
        writeField(item, selector, rec);
    }
}

QTreeWidgetItem* NewTaskItem(QTreeWidget* list)
{
    auto* item = new QTreeWidgetItem(list);
    // The loop goes up to TaskSubItemCount inclusive: column 0 plus TaskSubItemCount sub-item
    // columns.
    for (int column = 0; column <= TaskSubItemCount; ++column)
        item->setText(column, QString());
    return item;
}
