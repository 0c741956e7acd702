/*
 * Draws a label's picture at its first show: a visible label gets it at once, and a hidden one
 * gets an event filter, owned by the label, that draws it on the Show event and then removes and
 * deletes itself.
 */
#include "gui/widgets/PictureWhenShown.h"

#include <QEvent>
#include <QLabel>

namespace {

// Watches its label for the first show; it goes with the picture drawn.
class PictureOnShow final : public QObject
{
public:
    PictureOnShow(QLabel* label, std::function<QPixmap()> draw) : QObject(label), m_draw(std::move(draw)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* label = static_cast<QLabel*>(watched);
            label->removeEventFilter(this);
            label->setPixmap(m_draw());
            deleteLater();
        }
        // Returning false lets the Show event go on to the label.
        return false;
    }

private:
    std::function<QPixmap()> m_draw;
};

} // namespace

void SetPictureWhenShown(QLabel* label, std::function<QPixmap()> draw)
{
    if (label->isVisible()) {
        label->setPixmap(draw());
        return;
    }
    label->installEventFilter(new PictureOnShow(label, std::move(draw)));
}
