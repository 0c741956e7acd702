/*
 * Three helpers over the "Video Size" row of a ValueListEditor, each finding the row by its key.
 * One tests whether the current row is that row set to "Custom Size"; the others write a given
 * size into it or turn a leftover "Custom Size" into "Original Size".
 */
#include "gui/window/CustomVideoSize.h"

#include "gui/widgets/ValueListEditor.h"

#include <QString>

namespace {

const QString kVideoSize = QStringLiteral("Video Size");
const QString kCustomSize = QStringLiteral("Custom Size");
const QString kOriginalSize = QStringLiteral("Original Size");

} // namespace

bool AsksForCustomSize(const ValueListEditor& grid)
{
    const int current = grid.currentRow();
    // A grid with no current row gives -1 here and the answer is false.
    return current >= 0 && grid.Key(current) == kVideoSize && grid.Values(kVideoSize) == kCustomSize;
}

void PutCustomSize(ValueListEditor& grid, const QString& size)
{
    // A grid without the row is left as it is.
    const int row = grid.FindRow(kVideoSize);
    if (row >= 0)
        grid.SetValue(row, size);
}

void LeaveCustomSize(ValueListEditor& grid)
{
    const int row = grid.FindRow(kVideoSize);
    if (row >= 0 && grid.Value(row) == kCustomSize)
        grid.SetValue(row, kOriginalSize);
}
