// The encoder's log of a task in the main window: the task list's menu
// item, the log window with Copy and Save As, the colour of failed rows and
// the hint at the end of a batch with failures; one batch of a real clip
// and a broken file through the real adapter and ffmpeg.
#include "TaskListRows.h"
#include "TestMedia.h"
#include "WindowFixture.h"

#include "core/tasks/TaskQueue.h"
#include "gui/dialogs/TLogForm.h"
#include "gui/widgets/TaskListBinding.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskEditing.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeView>
#include <QtTest>

namespace {

// Real conversions of short clips; generous for a loaded machine.
constexpr int ConversionTimeoutMs = 60000;

const QString FailureHint =
    QStringLiteral(" To see why, right-click a file marked \"Failed\" and choose \"Show Encoder Log\".");

// Selects one row as a click does and opens the task list's pop-up menu
// over it; the menu is closed again, having set its items' state.
void PopUpMenuOn(WindowFixture& w, int row)
{
    QTreeView* list = w.ui.named<QTreeView>("ltvTask");
    list->clearSelection();
    if (row >= 0) {
        MakeRowCurrent(list, row);
        SelectRow(list, row, true);
    }
    w.form->editing().PopupMenu(QPoint(10, 10));
    w.ui.named<QMenu>("ppmTask")->close();
}

bool IsRed(const WindowFixture& w, int row)
{
    return CellForeground(w.ui.named<QTreeView>("ltvTask"), row, 3) == FailedStatusColour;
}

} // namespace

class TestLogWindow : public QObject
{
    Q_OBJECT

private slots:
    void failedTaskShowsWhy();
    void menuItemFollowsSelection();
    void failedStatusInRed();
};

void TestLogWindow::failedTaskShowsWhy()
{
    WindowFixture w;
    QVERIFY(w.dir.installAdapter());
    w.dir.writeProfile(QStringLiteral("Clip"),
                       {QStringLiteral("[Main]"), QStringLiteral("Type=avi"), QStringLiteral("Para=1"),
                        QStringLiteral("0=Video Codec"), QStringLiteral("[Video Codec]"), QStringLiteral("Sort=1"),
                        QStringLiteral("cmd=-c:v"), QStringLiteral("Caption=MPEG-4,"), QStringLiteral("Value=mpeg4,"),
                        QStringLiteral("Index=0")});
    w.open();
    QVERIFY(w.chooseProfile(QStringLiteral("Clip")));
    w.ui.named<QLineEdit>("edtOutputdir")->setText(w.outputFolder());
    const QString media = w.dir.path() + QStringLiteral("media/");
    QVERIFY(QDir().mkpath(media));
    QVERIFY(TestMedia::MakeClip(media + QStringLiteral("good.avi"), 1));
    QFile bad(media + QStringLiteral("bad.avi"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(8192, '\x5a'));
    bad.close();
    QVERIFY(w.addFiles({media + QStringLiteral("good.avi"), media + QStringLiteral("bad.avi")}));
    PopUpMenuOn(w, 1);
    QVERIFY(!w.ui.named<QAction>("actShowLog")->isEnabled());

    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY_WITH_TIMEOUT(w.isIdle(), ConversionTimeoutMs);
    QCOMPARE(w.status(0), QStringLiteral("Complete"));
    QCOMPARE(w.status(1), QStringLiteral("Failed"));
    QVERIFY(!IsRed(w, 0));
    QVERIFY(IsRed(w, 1));
    // The pointer on the status tells why, in ffmpeg's words, not with a
    // progress line or its closing "Conversion failed!".
    QCOMPARE(w.statusTip(0), QString());
    QCOMPARE(w.statusTip(1), media + QStringLiteral("bad.avi: Invalid data found when processing input"));
    QCOMPARE(w.desktop.messageTexts(),
             QStringList{QStringLiteral("The coversion is completed, but 1 of 2 files failed.") + FailureHint});

    PopUpMenuOn(w, 1);
    QVERIFY(w.trigger(w.ui.named<QAction>("actShowLog")));
    TLogForm* log = w.form->logForm();
    QVERIFY(log->isVisible());
    QVERIFY(!w.form->isEnabled());
    QCOMPARE(log->windowTitle(), QStringLiteral("Encoder Log - bad.avi"));
    // The command line that ran, ready to paste into a shell; then ffmpeg's
    // own words, read-only but selectable, after the adapter's line on how
    // ffmpeg was confined.
    const QString text = log->memLog->toPlainText();
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("Encoder command line:"));
    QVERIFY2(lines.value(1).startsWith(w.dir.encoderPath() + QStringLiteral(" -y -i ")), qPrintable(text));
    QVERIFY2(lines.value(1).contains(u'\'' + media + QStringLiteral("bad.avi'")) ||
                 lines.value(1).contains(u' ' + media + QStringLiteral("bad.avi ")),
             qPrintable(text));
    QCOMPARE(lines.value(2), QString());
    QVERIFY2(lines.value(3).startsWith(QStringLiteral("wmaspi: confined (Landlock ABI ")), qPrintable(text));
    QVERIFY2(text.contains(media + QStringLiteral("bad.avi: Invalid data found when processing input")),
             qPrintable(text));
    QVERIFY(log->memLog->isReadOnly());
    QVERIFY(log->memLog->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(log->memLog->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));

    // Copy takes everything, or what is selected.
    QVERIFY(w.click(log->btnCopy));
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QTextCursor cursor = log->memLog->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    log->memLog->setTextCursor(cursor);
    QVERIFY(w.click(log->btnCopy));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Encoder"));

    // Save As: cancelled, written, and refused by the file system.
    QVERIFY(w.click(log->btnSaveAs));
    const QString saved = w.dir.path() + QStringLiteral("bad.log");
    w.desktop.nextSaveNames << saved << w.dir.path() + QStringLiteral("no such folder/bad.log");
    QVERIFY(w.click(log->btnSaveAs));
    QCOMPARE(w.dir.read(QStringLiteral("bad.log")), text.toUtf8());
    QVERIFY(w.click(log->btnSaveAs));
    QCOMPARE(w.desktop.saveFilters.size(), 3);
    // Each time the input's name with ".log", beside the input.
    QCOMPARE(w.desktop.saveFolders, QStringList(3, media + QStringLiteral("bad.log")));
    // Every button shows its whole caption, inside the window, none over another.
    QRect previous;
    for (QPushButton* button : {log->btnCopy, log->btnSaveAs, log->btnClose}) {
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        QVERIFY(log->rect().contains(button->geometry()));
        QVERIFY(!button->geometry().intersects(previous));
        previous = button->geometry();
    }
    QCOMPARE(w.desktop.saveFilters.first(),
             QStringLiteral("Log Files (*.log);;Text Files (*.txt);;All Files (*) | log"));
    QCOMPARE(w.desktop.messages.size(), 2);
    QCOMPARE(w.desktop.messages.last().caption, QStringLiteral("Cannot save"));
    QVERIFY(!QFile::exists(w.dir.path() + QStringLiteral("no such folder")));

    QVERIFY(w.click(log->btnClose));
    QVERIFY(!log->isVisible());
    QVERIFY(w.form->isEnabled());

    // The task that converted has its log too.
    PopUpMenuOn(w, 0);
    QVERIFY(w.trigger(w.ui.named<QAction>("actShowLog")));
    QCOMPARE(log->windowTitle(), QStringLiteral("Encoder Log - good.avi"));
    QVERIFY(log->memLog->toPlainText().contains(QStringLiteral("Output #0, avi, to '")));
    QVERIFY(w.click(log->btnClose));
}

void TestLogWindow::menuItemFollowsSelection()
{
    WindowFixture w;
    w.openForBatch();
    w.addTask(w.dir.path() + QStringLiteral("a.avi"));
    w.addTask(w.dir.path() + QStringLiteral("b.avi"));
    w.form->tasks().appendLog(1, "Conversion failed!\n");

    PopUpMenuOn(w, 0);
    QVERIFY(!w.ui.named<QAction>("actShowLog")->isEnabled());
    PopUpMenuOn(w, 1);
    QVERIFY(w.ui.named<QAction>("actShowLog")->isEnabled());
    PopUpMenuOn(w, -1);
    QVERIFY(!w.ui.named<QAction>("actShowLog")->isEnabled());

    // The log goes with its task when the task moves.
    PopUpMenuOn(w, 1);
    QVERIFY(w.trigger(w.ui.named<QAction>("actMoveUp")));
    PopUpMenuOn(w, 0);
    QVERIFY(w.trigger(w.ui.named<QAction>("actShowLog")));
    QCOMPARE(w.form->logForm()->windowTitle(), QStringLiteral("Encoder Log - b.avi"));
    QCOMPARE(w.form->logForm()->memLog->toPlainText(), QStringLiteral("Conversion failed!\n"));
    QVERIFY(w.click(w.form->logForm()->btnClose));
}

void TestLogWindow::failedStatusInRed()
{
    WindowFixture w;
    w.openForBatch();
    w.addTask(w.dir.path() + QStringLiteral("a.avi"));
    w.addTask(w.dir.path() + QStringLiteral("b.avi"));
    QVERIFY(!IsRed(w, 0));

    w.form->tasks().setStatus(0, TaskStatus::Failed);
    QVERIFY(IsRed(w, 0));
    QVERIFY(!IsRed(w, 1));
    // Only the status: the other columns keep their colour.
    QVERIFY(CellForeground(w.ui.named<QTreeView>("ltvTask"), 0, 0) != FailedStatusColour);
    w.form->tasks().swap(0, 1);
    QVERIFY(!IsRed(w, 0));
    QVERIFY(IsRed(w, 1));
    // A task that runs again is no longer shown as failed.
    w.form->tasks().setStatus(1, TaskStatus::Converting);
    QVERIFY(!IsRed(w, 1));
}

QTEST_MAIN(TestLogWindow)
#include "tst_logwindow.moc"
