#pragma once

#include <QWidget>

class QTextBrowser;

// The help file shown by the program itself, for a desktop that cannot
// open it (no web browser set up). A window of its own beside the main
// window, which stays usable; it is made once and shown again on each ask.
// Links inside the file move within it; any other link goes to the desktop.
class HelpViewer final : public QWidget
{
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* owner);

    // Shows the HTML file at `path`, with the pictures it names beside it,
    // and brings the window to the front. False, showing nothing, when no
    // readable file is there.
    bool showFile(const QString& path);

    QTextBrowser* browser() const { return m_browser; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void followLink(const QUrl& link);

    QTextBrowser* m_browser = nullptr;
};
