/*
 * A parentless dialog that disables its owner while visible and enables it again on hide. It is
 * centred on the owner each time it is shown.
 */
#include "gui/dialogs/OwnedDialog.h"

#include <QKeyEvent>

OwnedDialog::OwnedDialog(QWidget* owner, const QString& objectName, const QString& caption, const QSize& clientSize)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowSystemMenuHint),
      m_owner(owner)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setFixedSize(clientSize);
    setModal(false);
    if (owner)
        setFont(owner->font());
}

void OwnedDialog::showEvent(QShowEvent* event)
{
    if (m_owner) {
        // Centred again on every show, since without a parent nothing else places it over the
        // owner.
        move(m_owner->geometry().center() - rect().center());
        m_owner->setEnabled(false);
    }
    QDialog::showEvent(event);
}

void OwnedDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Any hide reaches here, whether by close, Escape or hide(), so the owner is always given
    // back.
    if (m_owner)
        m_owner->setEnabled(true);
}

void OwnedDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape never reaches QDialog::keyPressEvent, whose default handling would reject and
        // hide the dialog.
        if (m_closedByEscape && event->modifiers() == Qt::NoModifier)
            close();
        else
            event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
