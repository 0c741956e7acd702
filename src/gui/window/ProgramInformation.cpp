/*
 * Fills in the application name and the window caption from the program information record, puts
 * the name without its first word in the label, and returns the help file's path.
 */
#include "gui/window/ProgramInformation.h"

#include "core/product/ProgramInfo.h"

#include <QApplication>
#include <QLabel>

QString SetUpProgramInformation(QWidget* window, QLabel* programName, const QString& programDirectory,
                                const QString& versionText)
{
    const ProgramInfo& info = TheProgramInfo();
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(info.ProductName);
    window->setWindowTitle(info.ProductName + QStringLiteral(" V") + versionText);
    programName->setText(WithoutFirstWord(info.ProductName));
    // Joined without adding a separator, so `programDirectory` must already end with one.
    return programDirectory + info.HelpFileName;
}
