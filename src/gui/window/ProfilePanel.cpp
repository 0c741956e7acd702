/*
 * Builds the scrolling column of four parameter groups, stacked from the top of one content
 * widget. The output group's grid gets three fixed rows. The Video, Audio and Advanced grids are
 * bound to an edited profile, which starts from the initial parameter rows. grids() returns only
 * those three; the output grid is reached through outputGrid(). focusOrder() lists each group's
 * button and then its grid, with Output first.
 */
#include "gui/window/ProfilePanel.h"

#include "core/profiles/EditedProfile.h"
#include "gui/widgets/ParameterGroup.h"
#include "gui/widgets/ValueListEditor.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kGroupColour(91, 172, 242);

} // namespace

ProfilePanel::ProfilePanel(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ScrollBox1"));
    // The content widget takes the area's width. With the horizontal bar always off, the column
    // scrolls only up and down.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The groups and grids inside take the focus; the area follows them.
    setFocusPolicy(Qt::NoFocus);
    // Placed in the area before anything is put in it: a widget moved to
    // another parent has its whole tree styled again.
    auto* stack = new QWidget;
    stack->setObjectName(QStringLiteral("ScrollBox1Contents"));
    stack->setAutoFillBackground(true);
    setWidget(stack);
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // With the stretch added below, the groups stay packed at the top-left when they need less
    // height than the area has.
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_output = new ParameterGroup(QStringLiteral("Output"), kGroupColour, 216, 95, stack);
    m_video = new ParameterGroup(QStringLiteral("Video"), kGroupColour, 216, 95, stack);
    m_audio = new ParameterGroup(QStringLiteral("Audio"), kGroupColour, 216, 95, stack);
    m_advanced = new ParameterGroup(QStringLiteral("Advanced"), kGroupColour, 216, 95, stack);
    for (ParameterGroup* group : {m_output, m_video, m_audio, m_advanced})
        layout->addWidget(group);
    layout->addStretch(1);

    ValueListEditor* output = m_output->grid();
    // The three rows are inserted with empty values, so they are there before any task fills them.
    output->setSilverFixedValues(false);
    for (const QString& key :
         {QStringLiteral("New Filename"), QStringLiteral("Start Time"), QStringLiteral("End Time")})
        output->InsertRow(key, QString());
    // Done after the rows are in, so the grid's height matches exactly these three rows.
    output->FitHeightToRows();
    // Parented to the panel, so it lives as long as the panel does. editedProfile() dereferences
    // it without a check.
    m_editedProfile = new EditedProfile(this);
    BindParameterGrids(grids(), m_editedProfile);
    m_editedProfile->setRows(InitialParameterRows());
}

ValueListEditor* ProfilePanel::outputGrid() const
{
    return m_output->grid();
}

ParameterGrids ProfilePanel::grids() const
{
    // The output grid is left out here. Callers that also need it ask outputGrid().
    return {m_video->grid(), m_audio->grid(), m_advanced->grid()};
}

QList<QWidget*> ProfilePanel::focusOrder() const
{
    QList<QWidget*> order;
    // For each group, the button comes before its grid, in the same order the groups are laid out.
    for (ParameterGroup* group : {m_output, m_video, m_audio, m_advanced})
        order << group->button() << group->grid();
    return order;
}
