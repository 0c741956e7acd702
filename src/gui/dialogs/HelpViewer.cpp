/*
 * A help window made once and reused. showFile loads a local HTML file into the text browser and
 * brings the window forward. Every clicked link comes back to followLink, which keeps local files
 * inside the browser and hands other links to Desktop.
 */
#include "gui/dialogs/HelpViewer.h"

#include "gui/platform/Desktop.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpViewer::HelpViewer(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Help"));
    // Closing hides it: the next Help shows it again where it was.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpText"));
    // Links are followed here, so that none reaches the desktop by itself.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(820, 620);
}

bool HelpViewer::showFile(const QString& path)
{
    const QFileInfo file(path);
    // Checked before anything is loaded or shown, so a missing or unreadable path only returns
    // false.
    if (!file.isFile() || !file.isReadable())
        return false;
    m_browser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    show();
    raise();
    activateWindow();
    return true;
}

void HelpViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpViewer::followLink(const QUrl& link)
{
    // Resolving against the current page turns a relative link, such as a sibling page's name,
    // into a full file URL.
    const QUrl target = m_browser->source().resolved(link);
    if (target.isLocalFile()) {
        m_browser->setSource(target);
        return;
    }
    Desktop::current().openUrl(target);
}
