#pragma once

#include <QWidget>

class GroupHeader;
class QPushButton;
class ValueListEditor;

// One group of a parameter column: the coloured bar with the group's name
// and its "-"/"+" button, and the value grid below it, which the button and
// a double click on the bar collapse and expand. The main window and the
// settings dialog show their Output, Video, Audio and Advanced groups so.
// The bar is "pan" + title, its button "btn" + title, the grid "vle" + title.
class ParameterGroup final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ParameterGroup)

public:
    // The grid is `gridWidth` wide, its key column `keyWidth`.
    ParameterGroup(const QString& title, const QColor& colour, int gridWidth, int keyWidth, QWidget* parent);

    GroupHeader* header() const { return m_header; }
    QPushButton* button() const { return m_button; }
    ValueListEditor* grid() const { return m_grid; }

private:
    GroupHeader* m_header;
    QPushButton* m_button;
    ValueListEditor* m_grid;
};
