#pragma once

#include "gui/dialogs/OwnedDialog.h"

#include <QByteArray>
#include <QString>

class QPlainTextEdit;
class QPushButton;

// The encoder's output of one task, where the user reads why a file failed:
// read-only but selectable text, with Copy (the selection, or everything
// when nothing is selected) and Save As, which suggests the input's name
// with ".log" beside the input.
class TLogForm final : public OwnedDialog
{
    Q_OBJECT

public:
    explicit TLogForm(QWidget* owner);

    QPlainTextEdit* memLog = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnSaveAs = nullptr;
    QPushButton* btnClose = nullptr;

    // Shows the log of the task that converts `fileName`.
    void ShowLog(const QString& fileName, const QByteArray& log);

public slots:
    void btnCopyClick();
    void btnSaveAsClick();
    void btnCloseClick();

private:
    // The input of the task whose log is shown.
    QString m_fileName;
};
