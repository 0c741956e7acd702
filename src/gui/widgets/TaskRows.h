#pragma once

#include "core/tasks/TaskRecord.h"

class QTreeWidget;
class QTreeWidgetItem;

// The task list's rows as task records. Selector -2 copies the whole row,
// -1 the caption only, 0 to 9 the one sub-item of that number; any other
// selector copies nothing. Reading recomputes the real of each time text it
// copies; fields the selector does not cover keep what they held. A row
// index that names no row copies nothing either way.
void ReadTask(const QTreeWidget* list, int row, int selector, ltvItemData& rec);
void WriteTask(QTreeWidget* list, int row, int selector, const ltvItemData& rec);

// Appends a row with an empty caption and ten empty sub-items, ready for a
// whole-record write.
QTreeWidgetItem* NewTaskItem(QTreeWidget* list);
