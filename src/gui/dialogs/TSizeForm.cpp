/*
 * Builds a fixed-size dialog with width and height fields and OK and Cancel buttons placed by
 * hand. OK checks that each field converts as a 32-bit whole number, then emits SizeChosen with
 * the two texts joined by "x" and closes; Cancel only closes. Every way of closing hides the
 * dialog, and hideEvent emits Closed then, so on OK SizeChosen always comes first.
 */
#include "gui/dialogs/TSizeForm.h"

#include "core/platform/NumberText.h"
#include "gui/platform/Desktop.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TSizeForm::TSizeForm(QWidget* owner)
    : OwnedDialog(owner, QStringLiteral("TSizeForm"), QStringLiteral("Video Size of output files"), QSize(336, 106))
{
    auto* widthLabel = new QLabel(QStringLiteral("Width:"), this);
    widthLabel->setGeometry(12, 22, 42, 18);
    edtWidth = new QLineEdit(this);
    edtWidth->setObjectName(QStringLiteral("edtWidth"));
    edtWidth->setGeometry(56, 20, 81, 22);
    auto* heightLabel = new QLabel(QStringLiteral("Height:"), this);
    heightLabel->setGeometry(168, 22, 46, 18);
    edtHeight = new QLineEdit(this);
    edtHeight->setObjectName(QStringLiteral("edtHeight"));
    edtHeight->setGeometry(216, 20, 97, 22);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(160, 64, 75, 25);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(248, 64, 75, 25);
    // Neither button is a default button, so Enter in a field presses neither; the size is only
    // taken through OK.
    for (QPushButton* button : {btnOK, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(btnOK, &QPushButton::clicked, this, &TSizeForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TSizeForm::btnCancelClick);
}

namespace {

// Only whether the text converts matters; the number itself is thrown away, because the text goes
// on as typed.
bool isWholeNumber(const QString& text)
{
    bool ok = false;
    StrToInt32(text, &ok);
    return ok;
}

} // namespace

void TSizeForm::btnOKClick()
{
    // Width is checked first; the first bad field takes the focus and the dialog stays open for
    // another try.
    if (!isWholeNumber(edtWidth->text())) {
        ShowInformation(this, QStringLiteral("Incorrect Width"),
                        QStringLiteral("Please specify a proper width for output videos."));
        edtWidth->setFocus();
        return;
    }
    if (!isWholeNumber(edtHeight->text())) {
        ShowInformation(this, QStringLiteral("Incorrect Height"),
                        QStringLiteral("Please specify a proper height for output videos."));
        edtHeight->setFocus();
        return;
    }
    // The size goes to the encoder as typed, not as converted.
    emit SizeChosen(edtWidth->text() + QStringLiteral("x") + edtHeight->text());
    close();
}

void TSizeForm::btnCancelClick()
{
    close();
}

void TSizeForm::hideEvent(QHideEvent* event)
{
    emit Closed();
    OwnedDialog::hideEvent(event);
}
