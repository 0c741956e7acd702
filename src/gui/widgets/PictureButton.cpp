/*
 * Makes a QLabel act as a three-frame picture button: the mouse handlers move it between normal
 * (0), hover (1) and pressed (2) through ShowFrame, which draws each frame once through the
 * supplied function and records it in the "tag" property. A left press followed by a left release
 * inside the picture, a Space or Enter key, and the accessibility press action all end in
 * clicked(). An accessibility factory, installed by the first button made, presents every
 * PictureButton as a focusable button.
 */
#include "gui/widgets/PictureButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A label is static text on the accessibility bus; this one is a button.
class PictureButtonAccessible final : public QAccessibleWidget
{
public:
    explicit PictureButtonAccessible(PictureButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = true;
        return state;
    }

    // The press action is listed ahead of the widget's own actions.
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction()) {
            // A press through the accessibility bus does nothing on a disabled or hidden button.
            if (widget()->isEnabled() && widget()->isVisible())
                static_cast<PictureButton*>(widget())->press();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface* PictureButtonAccessibleFactory(const QString& className, QObject* object)
{
    // Only the exact PictureButton class name matches; returning nullptr leaves the object to Qt's
    // other factories.
    if (className == QLatin1String(PictureButton::staticMetaObject.className()) && object && object->isWidgetType())
        return new PictureButtonAccessible(static_cast<PictureButton*>(object));
    return nullptr;
}

} // namespace

PictureButton::PictureButton(const QString& name, std::function<QPixmap(int)> drawFrame, QWidget* parent)
    : QLabel(parent), m_drawFrame(std::move(drawFrame))
{
    setObjectName(name);
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A function-local static runs its initializer once, so the factory is installed only by the
    // first button constructed.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(PictureButtonAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Tag 0, the normal frame, from the start, so showEvent draws that frame on the first show.
    setProperty("tag", 0);
}

void PictureButton::press()
{
    emit clicked();
}

void PictureButton::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    // Only a focused button gets the dashed frame; focusInEvent and focusOutEvent repaint so that
    // it appears and goes.
    if (!hasFocus())
        return;
    // The skin's focus mark of the plain buttons: a dashed frame in its blue.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x2f, 0x80, 0xd0), 1, Qt::DashLine));
    // The half-pixel inset keeps the one-pixel pen inside the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void PictureButton::showEvent(QShowEvent* event)
{
    // The frame the tag names, drawn now if nothing has been shown yet.
    if (pixmap().isNull())
        ShowFrame(tag());
    QLabel::showEvent(event);
}

void PictureButton::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    update();
}

void PictureButton::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Keypad Enter carries the keypad modifier, so it is let through with no modifier;
        // Shift+Space or Ctrl+Enter go on to QLabel.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            event->accept();
            press();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

int PictureButton::tag() const
{
    return property("tag").toInt();
}

void PictureButton::ShowFrame(int frame)
{
    // at() throws std::out_of_range for a frame outside 0 to 2; a drawn frame is kept, though a
    // null result is drawn again on the next request.
    QPixmap& picture = m_frames.at(size_t(frame));
    if (picture.isNull())
        picture = m_drawFrame(frame);
    setPixmap(picture);
    setProperty("tag", frame);
}

void PictureButton::ResetHover()
{
    if (isVisible() && tag() != 0)
        ShowFrame(0);
}

void PictureButton::mouseMoveEvent(QMouseEvent* event)
{
    // Only the normal frame turns to hover; while pressed (tag 2) the pressed frame stays as the
    // pointer moves.
    if (tag() == 0)
        ShowFrame(1);
    // Kept here: passed on, the move would reach the panel behind, whose
    // hover reset would take the hover frame straight away again.
    event->accept();
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    if (tag() != 2)
        ShowFrame(2);
    // Any button shows the pressed frame, but only a left press can lead to a click.
    m_pressedInside = event->button() == Qt::LeftButton;
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (tag() == 2)
        ShowFrame(1);
    // A release outside the picture is no click: pressing inside, dragging out and releasing only
    // brings back the hover frame.
    const bool click =
        m_pressedInside && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressedInside = false;
    event->accept();
    if (click)
        emit clicked();
}
