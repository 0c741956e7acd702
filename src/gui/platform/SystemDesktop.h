/*
 * Declares the Desktop that Desktop::current falls back to when no test double is installed; each
 * override forwards to Qt's message box, desktop services, file dialogs or tooltip, or to the
 * platform's power-off request, with nothing recorded in between.
 */
#pragma once

#include "gui/platform/Desktop.h"

// The real desktop: Qt's dialogs, QDesktopServices and the platform's power-off.
class SystemDesktop final : public Desktop
{
public:
    QMessageBox::StandardButton message(QWidget* owner, Icon icon, const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons) override;
    bool openUrl(const QUrl& url) override;
    bool browseForFolder(QWidget* owner, const QString& title, QString* folder) override;
    QStringList openFileNames(QWidget* owner, const QString& filter) override;
    QString saveFileName(QWidget* owner, const QString& filter, const QString& defaultSuffix,
                         const QString& folder) override;
    void balloonTip(QWidget* tool, int icon, const QString& title, const QString& text) override;
    void powerOff() override;
};
