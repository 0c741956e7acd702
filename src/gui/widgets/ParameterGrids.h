#pragma once

#include "core/profiles/OptionSynthesis.h"

#include <QList>

class EditedProfile;
class QPushButton;
class ValueListEditor;

// The Video, Audio and Advanced grids of one window, addressed by the grid
// numbers profiles use in "Sort" (1 Video, 2 Audio, 3 Advanced).
struct ParameterGrids {
    ValueListEditor* video = nullptr;
    ValueListEditor* audio = nullptr;
    ValueListEditor* advanced = nullptr;

    // The grid for a grid number, nullptr for any other number.
    ValueListEditor* grid(int number) const;
};

// The rows the grids show before any profile has been loaded: names
// without values.
QList<ParameterRow> InitialParameterRows();

// Binds each grid to its group of `profile` (ValueListEditor::Bind).
void BindParameterGrids(const ParameterGrids& grids, EditedProfile* profile);

// Collapses the grid to height 1, or expands it to 18 x rows + 1, following
// the button's caption.
void ToggleGroup(ValueListEditor* grid, QPushButton* button);
