#pragma once

#include <QLabel>
#include <QPixmap>

#include <array>
#include <functional>

// A picture that acts as a button with three frames: 0 normal, 1 hover,
// 2 pressed. The frame shown is kept in the widget's "tag" property, which
// survives hiding and showing: a picture shown again keeps the frame it had
// until the mouse passes over a hover reset area. It is a button for the
// keyboard and for assistive tools as well: Tab reaches it, Space and Enter
// press it, and it is on the accessibility bus as a button whose press
// action clicks it. Each frame is drawn the first time it is asked for: the
// hover and pressed frames wait for the pointer, and the normal frame for
// the picture's first show (Stop, Pause and Resume stay hidden until a
// batch runs).
class PictureButton final : public QLabel
{
    Q_OBJECT

public:
    // `drawFrame` draws frame n (0 to 2).
    PictureButton(const QString& name, std::function<QPixmap(int)> drawFrame, QWidget* parent = nullptr);

    int tag() const;
    // Draws frame n and records it in the tag.
    void ShowFrame(int frame);
    // The hover reset: back to the normal frame when visible and not normal already.
    void ResetHover();
    // What a press by the keyboard or an assistive tool does: a click.
    void press();

signals:
    // A left-button press and release on the picture, as a button clicks.
    void clicked();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<QPixmap(int)> m_drawFrame;
    std::array<QPixmap, 3> m_frames;
    bool m_pressedInside = false;
};
