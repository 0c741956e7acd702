#include "gui/widgets/ParameterGrids.h"

#include "core/profiles/EditedProfile.h"
#include "gui/widgets/ValueListEditor.h"

#include <QPushButton>

ValueListEditor* ParameterGrids::grid(int number) const
{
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

QList<ParameterRow> InitialParameterRows()
{
    const QList<QPair<int, QStringList>> groups{
        {EditedProfile::Video,
         {QStringLiteral("Video Codec"), QStringLiteral("Video Size"), QStringLiteral("Bit Rate"),
          QStringLiteral("Frame Rate"), QStringLiteral("Aspect"), QStringLiteral("Disable Video")}},
        {EditedProfile::Audio,
         {QStringLiteral("Audio Codec"), QStringLiteral("Audio Bitrate"), QStringLiteral("Sample Rate"),
          QStringLiteral("Channels"), QStringLiteral("Volumn"), QStringLiteral("Disable Audio")}},
        {EditedProfile::Advanced, {QStringLiteral("Bit Exact Algorithms"), QStringLiteral("Deinterlace")}}};
    QList<ParameterRow> rows;
    for (const auto& [group, names] : groups) {
        for (const QString& name : names) {
            ParameterRow row;
            row.shown = {group, name, QString()};
            row.kind = ParameterRow::Kind::Free;
            rows.append(row);
        }
    }
    return rows;
}

void BindParameterGrids(const ParameterGrids& grids, EditedProfile* profile)
{
    for (const int group : {EditedProfile::Video, EditedProfile::Audio, EditedProfile::Advanced})
        grids.grid(group)->Bind(profile, group);
}

void ToggleGroup(ValueListEditor* grid, QPushButton* button)
{
    if (button->text() != QStringLiteral("+")) {
        grid->setFixedHeight(1);
        button->setText(QStringLiteral("+"));
    } else {
        const int rows = grid->VisibleRowCount();
        grid->setFixedHeight(rows * ValueListEditor::DefaultRowHeight + rows + 1);
        button->setText(QStringLiteral("-"));
    }
}
