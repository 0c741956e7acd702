/*
 * Fills the Video, Audio and Advanced value grids: FillInitialRows puts in fixed names with empty
 * values, LoadProfileGrids rebuilds all three from a profile file's parameters, and ToggleGroup
 * collapses or expands one grid following its button's caption. Each filler ends by fitting the
 * grids' heights to their rows, and grid() turns a profile's Sort number into the grid a row goes
 * to.
 */
#include "gui/widgets/ParameterGrids.h"

#include "core/profiles/OptionSynthesis.h"
#include "core/profiles/ParameterNumbers.h"
#include "core/profiles/ProfileCatalogue.h"
#include "core/profiles/ProfileError.h"
#include "core/storage/TNewInifile.h"
#include "gui/widgets/ValueListEditor.h"

#include <QFileInfo>
#include <QPushButton>

ValueListEditor* ParameterGrids::grid(int number) const
{
    // Numbers outside 1 to 3 give nullptr, which LoadProfileGrids reads as keeping the grid of the
    // parameter before.
    switch (number) {
    case 1:
        return video;
    case 2:
        return audio;
    case 3:
        return advanced;
    default:
        return nullptr;
    }
}

void FillInitialRows(const ParameterGrids& grids)
{
    const QStringList videoRows{QStringLiteral("Video Codec"), QStringLiteral("Video Size"),
                                QStringLiteral("Bit Rate"),    QStringLiteral("Frame Rate"),
                                QStringLiteral("Aspect"),      QStringLiteral("Disable Video")};
    const QStringList audioRows{QStringLiteral("Audio Codec"), QStringLiteral("Audio Bitrate"),
                                QStringLiteral("Sample Rate"), QStringLiteral("Channels"),
                                QStringLiteral("Volumn"),      QStringLiteral("Disable Audio")};
    const QStringList advancedRows{QStringLiteral("Bit Exact Algorithms"), QStringLiteral("Deinterlace")};
    // Each grid is cleared first, so a second call does not add the rows again; the height is
    // fitted only once all rows are in.
    const auto fill = [](ValueListEditor* grid, const QStringList& names) {
        grid->ClearRows();
        for (const QString& name : names)
            grid->InsertRow(name, QString());
        grid->FitHeightToRows();
    };
    fill(grids.video, videoRows);
    fill(grids.audio, audioRows);
    fill(grids.advanced, advancedRows);
}

void LoadProfileGrids(const ParameterGrids& grids, const QString& path, QString* profileExt)
{
    // A profile that is not there leaves the grids exactly as they were, rows included.
    if (!IsProfileThere(path))
        return;
    for (ValueListEditor* grid : {grids.video, grids.audio, grids.advanced})
        grid->ClearRows();

    TNewInifile ini(path);
    const QString main = QStringLiteral("Main");
    // The extension is read only when the caller passes somewhere to put it.
    if (profileExt)
        *profileExt = ProfileExtOf(ini);
    // Para, read as 0 when missing, is handed to ParameterNumbers, whose numbers k are then looked
    // up as keys under Main to get each parameter's name.
    const int count = ini.ReadInteger(main, QStringLiteral("Para"), 0);
    // A first parameter without a valid grid number goes to the Video grid.
    ValueListEditor* grid = grids.video;
    for (const int k : ParameterNumbers(ini, count)) {
        const QString name = ini.ReadString(main, QString::number(k), QString());
        // A valid Sort switches the grid; a missing or other Sort keeps the grid of the parameter
        // before, so Sort values 2, none, 3 send the rows to Audio, Audio, Advanced.
        if (ValueListEditor* chosen = grids.grid(ini.ReadInteger(name, QStringLiteral("Sort"), -1)))
            grid = chosen;
        const bool readOnly = ini.ReadBool(name, QStringLiteral("ReadOnly"), false);
        const int row = grid->InsertRow(name, QString());
        grid->SetReadOnly(row, readOnly);
        // List defaults to true, so a parameter without it gets a pick list built from its
        // Caption.
        const bool isList = ini.ReadBool(name, QStringLiteral("List"), true);
        const QString caption = ini.ReadString(name, QStringLiteral("Caption"), QString());
        if (isList) {
            const QStringList items = SplitList(caption);
            grid->SetEditStyle(row, ValueListEditor::EditStyle::PickList);
            grid->SetPickList(row, items);
            const int index = ini.ReadInteger(name, QStringLiteral("Index"), 0);
            // A throw here leaves the grids cleared and partly filled, and skips FreeAfterReading
            // and the height fitting below; Index 3 with a three-item list throws.
            if (index < 0 || index >= items.size())
                throw ProfileError(path, name,
                                   QStringLiteral("its \"Index\" %1 lies outside its list of %2 choices")
                                       .arg(index)
                                       .arg(items.size()));
            grid->SetValue(row, items.at(index));
            // A list row ends read-only whatever its ReadOnly key said, since this overrides the
            // setting made above.
            grid->SetReadOnly(row, true);
            grid->SetTyped(row, ini.ReadBool(name, QStringLiteral("Typed"), false));
        } else {
            // Without a list, the Caption text itself becomes the row's value.
            grid->SetValue(row, caption);
        }
        grid->SetUsedWhen(row, ini.ReadString(name, QStringLiteral("UsedWhen"), QString()));
    }
    ini.FreeAfterReading();
    for (ValueListEditor* g : {grids.video, grids.audio, grids.advanced})
        g->FitHeightToRows();
}

void ToggleGroup(ValueListEditor* grid, QPushButton* button)
{
    // Any caption but "+" counts as expanded, so the first toggle after construction, whose
    // caption is "-", collapses the grid.
    if (button->text() != QStringLiteral("+")) {
        grid->setFixedHeight(1);
        button->setText(QStringLiteral("+"));
    } else {
        // Expanding sizes to the rows now visible: for 3 rows the height is 3 × DefaultRowHeight +
        // 3 + 1.
        const int rows = grid->VisibleRowCount();
        grid->setFixedHeight(rows * ValueListEditor::DefaultRowHeight + rows + 1);
        button->setText(QStringLiteral("-"));
    }
}
