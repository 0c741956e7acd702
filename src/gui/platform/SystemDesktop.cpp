/*
 * Implements the Desktop interface on Qt: SystemDesktop hands each call to QMessageBox,
 * QDesktopServices, QFileDialog, QToolTip or RequestPowerOff, and Desktop::current prefers a
 * double installed with setCurrent over a SystemDesktop kept as a function-local static.
 * ShowInformation and OpenOutputFolder go through current(), so an installed double also receives
 * their calls. Each picker runs modally with exec and reports a cancel as false or an empty
 * result.
 */
#include "gui/platform/SystemDesktop.h"

#include "core/platform/PowerOff.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QToolTip>
#include <QWidget>

namespace {

// Not owned; null means the built-in SystemDesktop is used.
Desktop* g_current = nullptr;

// Icon::None, and any value the switch does not name, maps to NoIcon.
QMessageBox::Icon toQtIcon(Desktop::Icon icon)
{
    switch (icon) {
    case Desktop::Icon::Information:
        return QMessageBox::Information;
    case Desktop::Icon::Question:
        return QMessageBox::Question;
    case Desktop::Icon::Warning:
        return QMessageBox::Warning;
    case Desktop::Icon::Critical:
        return QMessageBox::Critical;
    case Desktop::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Desktop& Desktop::current()
{
    // Constructed on the first call, whether or not a double is installed at that moment.
    static SystemDesktop system;
    return g_current ? *g_current : system;
}

void Desktop::setCurrent(Desktop* desktop)
{
    g_current = desktop;
}

void ShowInformation(QWidget* owner, const QString& caption, const QString& text)
{
    Desktop::current().message(owner, Desktop::Icon::Information, caption, text, QMessageBox::Ok);
}

void OpenOutputFolder(QWidget* owner, const QString& folder)
{
    if (Desktop::current().openUrl(QUrl::fromLocalFile(folder)))
        return;
    ShowInformation(owner, QStringLiteral("Output directory"),
                    QStringLiteral("The output directory \"%1\" could not be opened: this desktop has no program set "
                                   "up to show folders.")
                        .arg(QDir::toNativeSeparators(folder)));
}

QMessageBox::StandardButton SystemDesktop::message(QWidget* owner, Icon icon, const QString& caption,
                                                   const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(toQtIcon(icon), caption, text, buttons, owner);
    return QMessageBox::StandardButton(box.exec());
}

bool SystemDesktop::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool SystemDesktop::browseForFolder(QWidget* owner, const QString& title, QString* folder)
{
    // An empty result is a cancel, and then *folder keeps what it held; a choice such as C:/Videos
    // is stored as C:\Videos on Windows.
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return false;
    *folder = QDir::toNativeSeparators(chosen);
    return true;
}

QStringList SystemDesktop::openFileNames(QWidget* owner, const QString& filter)
{
    QFileDialog dialog(owner);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(filter);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString SystemDesktop::saveFileName(QWidget* owner, const QString& filter, const QString& defaultSuffix,
                                    const QString& folder)
{
    QFileDialog dialog(owner, QString(), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(defaultSuffix);
    // Replacing a file is confirmed by the caller, which knows what it is about to write.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // An accepted dialog with no selected file also counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void SystemDesktop::balloonTip(QWidget* tool, int icon, const QString& title, const QString& text)
{
    // The icon number is not used: the tip is a plain tooltip, title in bold over the text, both
    // HTML-escaped so any markup in them shows as typed.
    Q_UNUSED(icon);
    if (!tool)
        return;
    // Centred on the tool: a 100 by 30 widget puts the tip at its local point (50, 15), mapped to
    // the screen.
    QToolTip::showText(tool->mapToGlobal(QPoint(tool->width() / 2, tool->height() / 2)),
                       QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), text.toHtmlEscaped()), tool);
}

void SystemDesktop::powerOff()
{
    RequestPowerOff();
}
