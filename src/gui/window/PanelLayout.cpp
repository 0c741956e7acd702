/*
 * Factories for named QFrames. The strip also paints an opaque white background through its
 * palette and fixes whichever of its sides are given.
 */
#include "gui/window/PanelLayout.h"

#include <QFrame>
#include <QPalette>

QFrame* NewPanel(const QString& name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    return panel;
}

QFrame* NewWhiteStrip(const QString& name, QWidget* parent, const QSize& size)
{
    QFrame* strip = NewPanel(name, parent);
    strip->setProperty("tag", 9999);
    // Without autoFillBackground, the palette's Window colour would not be painted behind the
    // strip.
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, Qt::white);
    strip->setPalette(palette);
    // For example, QSize(-1, 2) fixes the height at 2 and leaves the width to the layout.
    if (size.width() >= 0)
        strip->setFixedWidth(size.width());
    if (size.height() >= 0)
        strip->setFixedHeight(size.height());
    return strip;
}
