#pragma once

#include <QPixmap>

#include <functional>

class QLabel;

// Gives `label` the picture `draw` makes, the first time the label comes on
// view and not before: a picture that stays hidden (the welcome panel under
// a restored task list) is never drawn, and one on view is drawn just before
// its first paint.
void SetPictureWhenShown(QLabel* label, std::function<QPixmap()> draw);
