/*
 * Both reports open a warning box through Desktop::current() with only an OK button, naming the
 * file with native path separators and adding the given reason.
 */
#include "gui/dialogs/FileReport.h"

#include "gui/platform/Desktop.h"

#include <QDir>

void ReportWriteFailure(QWidget* owner, const QString& path, const QString& reason)
{
    Desktop::current().message(owner, Desktop::Icon::Warning, QStringLiteral("Cannot save"),
                               QStringLiteral("\"%1\" could not be written: %2\nThe file keeps its earlier content.")
                                   .arg(QDir::toNativeSeparators(path), reason),
                               QMessageBox::Ok);
}

void ReportReadFailure(QWidget* owner, const QString& path, const QString& reason, const QString& outcome)
{
    // The caller's outcome sentence goes on its own line after the reason.
    Desktop::current().message(
        owner, Desktop::Icon::Warning, QStringLiteral("Cannot read"),
        QStringLiteral("\"%1\" could not be read: %2\n%3").arg(QDir::toNativeSeparators(path), reason, outcome),
        QMessageBox::Ok);
}
