#include "gui/window/ProgramInformation.h"

#include "core/product/ProgramInfo.h"
#include "gui/window/TMainForm.h"

#include <QApplication>
#include <QLabel>

void SetUpProgramInformation(TMainForm& form)
{
    const ProgramInfo& info = TheProgramInfo();
    form.HelpFile = form.ProgramDirectory + info.HelpFileName;
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(info.ProductName);
    form.setWindowTitle(info.ProductName + QStringLiteral(" V") + form.VersionText);
    form.labProgramName->setText(WithoutFirstWord(info.ProductName));
}
