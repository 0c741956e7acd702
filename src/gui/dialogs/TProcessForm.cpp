/*
 * Builds a fixed 300 by 120 owned dialog whose only control is a Stop button, centred across its
 * width.
 */
#include "gui/dialogs/TProcessForm.h"

#include <QPushButton>

TProcessForm::TProcessForm(QWidget* owner)
    : OwnedDialog(owner, QStringLiteral("TProcessForm"), QStringLiteral("Process"), QSize(300, 120))
{
    auto* stop = new QPushButton(QStringLiteral("Stop"), this);
    stop->setObjectName(QStringLiteral("btnStop"));
    stop->setGeometry(112, 80, 75, 25);
}
