#pragma once

#include <QSize>
#include <QString>

class QFrame;
class QWidget;

// A plain panel named `name`.
QFrame* NewPanel(const QString& name, QWidget* parent);
// A white strip between the parts of a panel, untouched by the skin. A
// negative side of `size` is left free for the layout.
QFrame* NewWhiteStrip(const QString& name, QWidget* parent, const QSize& size);
