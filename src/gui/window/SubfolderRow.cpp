/*
 * Adds, updates or removes the output grid's "Subfolder" row to match `subfolder`, and refits the
 * grid's height whenever the row count changes.
 */
#include "gui/window/SubfolderRow.h"

#include "gui/widgets/ValueListEditor.h"

#include <QDir>

namespace {

const QString RowName = QStringLiteral("Subfolder");

} // namespace

void ShowSubfolderRow(ValueListEditor& grid, const QString& subfolder)
{
    const int row = grid.FindRow(RowName);
    // An empty subfolder removes the row. With no row there, nothing changes.
    if (subfolder.isEmpty()) {
        if (row >= 0) {
            grid.DeleteRow(row);
            grid.FitHeightToRows();
        }
        return;
    }
    if (row >= 0) {
        // An existing row only changes its value, so the height stays as it is.
        grid.SetValue(row, QDir::toNativeSeparators(subfolder));
        return;
    }
    // A new row goes after the others and is made read-only. The grid then grows by one row's
    // height.
    grid.SetReadOnly(grid.InsertRow(RowName, QDir::toNativeSeparators(subfolder)), true);
    grid.FitHeightToRows();
}
