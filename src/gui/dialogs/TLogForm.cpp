#include "gui/dialogs/TLogForm.h"

#include "core/conversion/EncoderLog.h"
#include "core/platform/PathRules.h"
#include "gui/dialogs/FileReport.h"
#include "gui/platform/Desktop.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocumentFragment>

TLogForm::TLogForm(QWidget* owner)
    : OwnedDialog(owner, QStringLiteral("TLogForm"), QStringLiteral("Encoder Log"), QSize(640, 420))
{
    setClosedByEscape(true);
    memLog = new QPlainTextEdit(this);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setGeometry(8, 8, 624, 364);
    memLog->setReadOnly(true);
    memLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The encoder lines its output up in columns.
    memLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);

    btnCopy = new QPushButton(QStringLiteral("&Copy"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setGeometry(385, 384, 75, 25);
    btnSaveAs = new QPushButton(QStringLiteral("&Save As..."), this);
    btnSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
    btnSaveAs->setGeometry(470, 384, 75, 25);
    btnClose = new QPushButton(QStringLiteral("C&lose"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(555, 384, 75, 25);
    for (QPushButton* button : {btnCopy, btnSaveAs, btnClose}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(btnCopy, &QPushButton::clicked, this, &TLogForm::btnCopyClick);
    connect(btnSaveAs, &QPushButton::clicked, this, &TLogForm::btnSaveAsClick);
    connect(btnClose, &QPushButton::clicked, this, &TLogForm::btnCloseClick);
}

void TLogForm::ShowLog(const QString& fileName, const QByteArray& log)
{
    setWindowTitle(QStringLiteral("Encoder Log - ") + FileNamePart(fileName));
    memLog->setPlainText(EncoderLogText(log));
    // The reason for a failure is at the end.
    memLog->moveCursor(QTextCursor::End);
    show();
}

void TLogForm::btnCopyClick()
{
    const QTextCursor cursor = memLog->textCursor();
    // The document's own text: a selection's text carries paragraph
    // separators where the lines end.
    const QString text = cursor.hasSelection() ? cursor.selection().toPlainText() : memLog->toPlainText();
    QGuiApplication::clipboard()->setText(text);
}

void TLogForm::btnSaveAsClick()
{
    const QString path = Desktop::current().saveFileName(
        this, QStringLiteral("Log Files (*.log);;Text Files (*.txt);;All Files (*)"), QStringLiteral("log"), QString());
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    const QByteArray text = memLog->toPlainText().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        ReportWriteFailure(this, path, file.errorString());
}

void TLogForm::btnCloseClick()
{
    close();
}
