#pragma once

#include "gui/dialogs/OwnedDialog.h"

class QLineEdit;
class QPushButton;

// Asks for the width and height of a custom output frame size. A valid
// size is handed on, as typed, by SizeChosen; whoever asked decides where
// it goes and what stands in its place when the dialog closes without one.
class TSizeForm final : public OwnedDialog
{
    Q_OBJECT

public:
    // `owner` is disabled while the dialog is shown.
    explicit TSizeForm(QWidget* owner);

    QLineEdit* edtWidth = nullptr;
    QLineEdit* edtHeight = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnOKClick();
    void btnCancelClick();

signals:
    // OK with two whole numbers: the width text, "x" and the height text.
    void SizeChosen(const QString& size);
    // The dialog is closing, by OK, Cancel or the close box (FormClose);
    // sent after any SizeChosen and before the owner is enabled again.
    void Closed();

protected:
    void hideEvent(QHideEvent* event) override;
};
