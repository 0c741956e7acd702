#pragma once

#include <QString>

class ValueListEditor;

// The output grid's read-only "Subfolder" row: shown, after the other rows,
// only for a task whose output goes into a subfolder of the output folder,
// and taken away again for any other.
void ShowSubfolderRow(ValueListEditor& grid, const QString& subfolder);
