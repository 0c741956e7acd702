/*
 * Builds one collapsible parameter group: a GroupHeader bar above a ValueListEditor, stacked with
 * no margins or spacing, where the bar's button and a double click on the bar both hand the grid
 * and button to ToggleGroup.
 */
#include "gui/widgets/ParameterGroup.h"

#include "gui/widgets/GroupHeader.h"
#include "gui/widgets/ParameterGrids.h"
#include "gui/widgets/ValueListEditor.h"

#include <QPushButton>
#include <QVBoxLayout>

ParameterGroup::ParameterGroup(const QString& title, const QColor& colour, int gridWidth, int keyWidth, QWidget* parent)
    : QWidget(parent),
      m_header(new GroupHeader(QStringLiteral("pan") + title, QStringLiteral("btn") + title, title, colour, this)),
      m_button(m_header->button()), m_grid(new ValueListEditor(this))
{
    setObjectName(QStringLiteral("grp") + title);
    m_grid->setObjectName(QStringLiteral("vle") + title);
    m_grid->setFixedWidth(gridWidth);
    m_grid->setColumnWidth(0, keyWidth);
    // The value column takes the rest less two pixels: gridWidth 300 and keyWidth 120 give 178.
    m_grid->setColumnWidth(1, gridWidth - keyWidth - 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(m_header);
    layout->addWidget(m_grid);
    // The button starts as "-", so the first click or double click collapses the grid.
    connect(m_button, &QPushButton::clicked, this, [this] { ToggleGroup(m_grid, m_button); });
    connect(m_header, &GroupHeader::doubleClicked, this, [this] { ToggleGroup(m_grid, m_button); });
}
