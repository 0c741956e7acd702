/*
 * Shows one task's encoder output in a read-only, fixed-width, unwrapped text box. ShowLog records
 * the input's name, titles the window after it, turns the raw bytes into text through
 * EncoderLogText, scrolls to the end and shows the window. Copy and Save As then work on the box's
 * text. Save As builds its suggested path from the recorded name. The buttons are laid out from
 * the right edge at the widths their captions need at run time.
 */
#include "gui/dialogs/TLogForm.h"

#include "core/conversion/EncoderLog.h"
#include "core/platform/PathRules.h"
#include "core/tasks/MediaNames.h"
#include "gui/dialogs/FileReport.h"
#include "gui/platform/Desktop.h"

#include <QClipboard>
#include <QFileInfo>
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
    // Read-only, yet selectable by mouse and keyboard, so the user can mark the part of the log to
    // copy.
    memLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The encoder lines its output up in columns.
    memLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Without wrapping, long lines scroll sideways instead of breaking the columns.
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);

    btnCopy = new QPushButton(QStringLiteral("&Copy"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnSaveAs = new QPushButton(QStringLiteral("&Save As..."), this);
    btnSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
    btnClose = new QPushButton(QStringLiteral("C&lose"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Right-aligned, each at least as wide as its text needs in the font
    // and style in use, so that no caption is cut off.
    int right = 632;
    // Goes from right to left, leaving 10 pixels between buttons. If each hint is at most 75
    // pixels: Close spans x 557 to 632, Save As 472 to 547, Copy 387 to 462.
    for (QPushButton* button : {btnClose, btnSaveAs, btnCopy}) {
        const int width = qMax(75, button->sizeHint().width());
        button->setGeometry(right - width, 384, width, 25);
        right -= width + 10;
    }
    // No button is the default, so Enter triggers none of them.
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
    // Kept so that Save As can suggest a name beside this input.
    m_fileName = fileName;
    setWindowTitle(QStringLiteral("Encoder Log - ") + FileNamePart(fileName));
    // Replaces any earlier log, so one window can show task after task.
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
    // The suggestion is the input's folder, then the BaseName of its file name with ".log".
    const QString path = Desktop::current().saveFileName(
        this, QStringLiteral("Log Files (*.log);;Text Files (*.txt);;All Files (*)"), QStringLiteral("log"),
        QFileInfo(m_fileName).absolutePath() + u'/' + BaseName(FileNamePart(m_fileName)) + QStringLiteral(".log"));
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any existing file as it was.
    QSaveFile file(path);
    const QByteArray text = memLog->toPlainText().toUtf8();
    // The checks short-circuit: a failed open skips the write, and a short write skips the commit.
    // Each failure is reported with the file's error string at that point.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        ReportWriteFailure(this, path, file.errorString());
}

void TLogForm::btnCloseClick()
{
    close();
}
