#pragma once

class QString;
class ValueListEditor;

// The "Video Size" row of the main window's Video grid and its "Custom
// Size" caption, which asks the size dialog for a width and a height. A
// typed size is no caption of the row, so option synthesis hands it to the
// encoder unchanged.

// The user has just put "Custom Size" into the row (vleVideoStringsChange).
bool AsksForCustomSize(const ValueListEditor& grid);
// The size the dialog was given replaces "Custom Size".
void PutCustomSize(ValueListEditor& grid, const QString& size);
// The dialog closed: a row still on "Custom Size", which no encoder knows,
// falls back to the source's own size, "Original Size".
void LeaveCustomSize(ValueListEditor& grid);
