/*
 * Free helpers that read and drive a QTreeView through its model and selection model, by row
 * number under the invisible root, so only top-level rows are reached. Column 0 stands for the
 * whole row when selecting, measuring or making a row current.
 */
#pragma once

#include <QAbstractItemModel>
#include <QBrush>
#include <QItemSelectionModel>
#include <QTreeView>

// The task list's rows as a user sees them, by row number.

inline int ListRows(const QTreeView* list)
{
    return list->model()->rowCount();
}

inline QString CellText(const QTreeView* list, int row, int column)
{
    return list->model()->index(row, column).data().toString();
}

inline QColor CellForeground(const QTreeView* list, int row, int column)
{
    // A cell with no foreground brush yields a default-constructed QBrush, so the color returned
    // is that brush's default color.
    return list->model()->index(row, column).data(Qt::ForegroundRole).value<QBrush>().color();
}

inline bool RowSelected(const QTreeView* list, int row)
{
    return list->selectionModel()->isRowSelected(row);
}

inline void SelectRow(QTreeView* list, int row, bool selected = true)
{
    // The Rows flag widens the selection of column 0 to every column of the row.
    list->selectionModel()->select(list->model()->index(row, 0),
                                   (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                       QItemSelectionModel::Rows);
}

inline QRect RowRect(const QTreeView* list, int row)
{
    return list->visualRect(list->model()->index(row, 0));
}

inline void MakeRowCurrent(QTreeView* list, int row)
{
    list->setCurrentIndex(list->model()->index(row, 0));
}
