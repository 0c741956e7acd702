// The main window by keyboard and by assistive tools: the output grid
// follows the selection however it moved, Undo after Remove and Clear,
// the welcome panel over a restored list, Escape on the viewing dialogs,
// the picture buttons as real buttons, the shortcuts and the focus mark.
#include "TaskListRows.h"
#include "WindowFixture.h"

#include "core/tasks/QueueFile.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"
#include "gui/artwork/Skin.h"
#include "gui/dialogs/TAboutForm.h"
#include "gui/dialogs/TLogForm.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/dialogs/TSizeForm.h"
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskEditing.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// The grid row that shows the task's output file name: reading it gives the base name plus the
// profile's extension, such as "A.mp4", and typing "edited.mkv" into it sets the task's OutputName
// to "edited" and its OutputExt to ".mkv".
const QString kNewFilename = QStringLiteral("New Filename");

// Looks up a descendant of the main form by object name, so every check here depends on the names
// the form gives its widgets. When no descendant of type T has that name, findChild gives null.
template <typename T> T* child(const WindowFixture& w, const char* name)
{
    return w.form->findChild<T*>(QString::fromLatin1(name));
}

// The task list is found as "ltvTask"; every test that selects, clicks or sends keys to rows goes
// through this view.
QTreeView* taskList(const WindowFixture& w)
{
    return child<QTreeView>(w, "ltvTask");
}

// Every text of every task, each row as one line, its log after a bar.
QStringList snapshot(const TaskQueue& tasks)
{
    // Two snapshots compare equal only when every field text and every byte of every row's log
    // match, so a restored row with a lost clip, status or log shows up as a difference.
    QStringList rows;
    for (int row = 0; row < tasks.count(); ++row) {
        QStringList texts;
        // The loop starts at -1, so TaskField is asked for index -1 as well as for each of the
        // TaskSubItemCount sub-items.
        for (int index = -1; index < TaskSubItemCount; ++index)
            texts << TaskField(tasks.at(row), index);
        rows << texts.join(u',') + u'|' + QString::fromUtf8(tasks.log(row));
    }
    return rows;
}

// Opens the grid's editor on `key`, types `text` over what it holds and
// commits it with Enter, as the user does.
bool typeIntoGrid(ValueListEditor* grid, const QString& key, const QString& text)
{
    // Column 1 of the row that FindRow gives for the key is the cell that gets edited.
    grid->setCurrentCell(grid->FindRow(key), 1);
    grid->edit(grid->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    // Without a QLineEdit the editor did not open; false lets the caller fail with QVERIFY instead
    // of typing into nothing.
    if (!editor)
        return false;
    // Selecting everything first makes the typed text replace the old value rather than join it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // True once the cell has no editor widget left, meaning Enter committed and closed it; false
    // if it is still open when qWaitFor's default wait ends.
    return QTest::qWaitFor([grid] { return !grid->indexWidget(grid->currentIndex()); });
}

void clickRow(QTreeView* list, int row)
{
    // The click lands at the centre of the row's rectangle in the viewport, so the row is chosen
    // by the mouse path rather than through the selection model.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowRect(list, row).center());
}

// A window with the tasks A to D, as files of the program directory, and
// the list commands on.
void openWithFourTasks(WindowFixture& w)
{
    // Every test that calls this relies on rows 0 to 3 holding A, B, C and D in that order.
    w.open();
    // With ".mp4" as the profile's type the grid shows "A.mp4" for task A, which the name checks
    // below compare against.
    w.form->setProfileExt(QStringLiteral(".mp4"));
    for (const char* name : {"A", "B", "C", "D"})
        w.addTask(w.dir.path() + QString::fromLatin1(name) + QStringLiteral(".avi"));
}

} // namespace

// QTest runs each private slot as a test; a slot with a matching _data slot runs once for each row
// that slot adds.
class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void gridFollowsSelection_data();
    void gridFollowsSelection();
    void undoBringsBackRemovedRows_data();
    void undoBringsBackRemovedRows();
    void undoWaitsForTheBatch();
    void gridKeepsItsTaskThroughUndo();
    void restoredListIsNotHidden();
    void escapeClosesViewersOnly_data();
    void escapeClosesViewersOnly();
    void startAsAccessibleButton_data();
    void startAsAccessibleButton();
    void buttonsHaveNames();
    void shortcuts_data();
    void shortcuts();
    void focusIsShown_data();
    void focusIsShown();
    void tabWalksEveryControl_data();
    void tabWalksEveryControl();
    void gridLetsGo_data();
    void gridLetsGo();
    void ctrlArrowsMoveTasks_data();
    void ctrlArrowsMoveTasks();
    void ctrlArrowsLeaveTheRunningTask();
};

// Runs once, before every test; focusIsShown compares grabbed images and needs the skin's focus
// mark to be drawn.
void TestKeyboard::initTestCase()
{
    // The focus mark is the skin's; the program always runs with it.
    ApplySkin(*qApp);
}

// Each row moves the current row from `from` to `to`; with four tasks, End from row 0 expects row
// 3 and Page Up from row 2 expects row 0.
void TestKeyboard::gridFollowsSelection_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key"); // 0: the program selects the row
    QTest::addColumn<int>("to");
    QTest::addRow("Down") << 0 << int(Qt::Key_Down) << 1;
    QTest::addRow("Up") << 2 << int(Qt::Key_Up) << 1;
    QTest::addRow("End") << 0 << int(Qt::Key_End) << 3;
    QTest::addRow("Home") << 3 << int(Qt::Key_Home) << 0;
    QTest::addRow("Page Down") << 1 << int(Qt::Key_PageDown) << 3;
    QTest::addRow("Page Up") << 2 << int(Qt::Key_PageUp) << 0;
    QTest::addRow("by the program") << 0 << 0 << 2;
}

// The grid is checked twice, before and after the move, and then edited, so a grid that still
// showed or wrote to the old row fails one of the three steps.
void TestKeyboard::gridFollowsSelection()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    WindowFixture w;
    openWithFourTasks(w);
    QTreeView* list = taskList(w);
    auto* grid = child<ValueListEditor>(w, "vleOutput");
    clickRow(list, from);
    QCOMPARE(grid->Values(kNewFilename), QFileInfo(w.text(from, 0)).baseName() + QStringLiteral(".mp4"));
    const QStringList before = snapshot(w.form->tasks());

    // Key 0 sets the current row from code, covering moves that come from no key press.
    if (key == 0) {
        MakeRowCurrent(list, to);
    } else {
        // The list must hold the focus for the key to reach its own navigation.
        list->setFocus();
        QTest::keyClick(list, Qt::Key(key));
    }
    // For Down from row 0, the caption of row 1 is B.avi, so the grid is expected to show "B.mp4".
    const QString shown = QFileInfo(w.text(to, 0)).baseName();
    QCOMPARE(grid->Values(kNewFilename), shown + QStringLiteral(".mp4"));

    // Only the row moved to may change: it is cut from both snapshots, and what is left must be as
    // before the edit.
    QVERIFY(typeIntoGrid(grid, kNewFilename, QStringLiteral("edited.mkv")));
    QStringList after = snapshot(w.form->tasks());
    QCOMPARE(w.form->tasks().at(to).OutputName, QStringLiteral("edited"));
    QCOMPARE(w.form->tasks().at(to).OutputExt, QStringLiteral(".mkv"));
    after.removeAt(to);
    QStringList untouched = before;
    untouched.removeAt(to);
    QCOMPARE(after, untouched);
}

// Clear empties the list whatever is selected; the count check below expects Backspace with
// nothing selected to empty it too, and Remove and Delete to take only the selected rows.
void TestKeyboard::undoBringsBackRemovedRows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("undo"); // the Ctrl+Z key or the pop-up menu's item
    QTest::addRow("Clear, Ctrl+Z") << "actClear" << QList<int>{1} << "key";
    QTest::addRow("Backspace, menu") << "Backspace" << QList<int>{} << "actUndo";
    QTest::addRow("Remove two, Ctrl+Z") << "actRemove" << QList<int>{1, 3} << "key";
    QTest::addRow("Delete first and last, menu") << "Delete" << QList<int>{0, 3} << "actUndo";
}

// The rows are made to differ from each other before removal, so Undo must bring each back with
// its own fields, in its own place.
void TestKeyboard::undoBringsBackRemovedRows()
{
    QFETCH(QString, command);
    QFETCH(QList<int>, selected);
    QFETCH(QString, undo);
    WindowFixture w;
    openWithFourTasks(w);
    // Keys and shortcuts sent to the form need its window to be the active one.
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    TaskQueue& tasks = w.form->tasks();
    // Each row its own clip, status and log.
    ltvItemData clipped = tasks.at(1);
    clipped.ClipStart = QStringLiteral("00:00:01");
    clipped.ClipLength = QStringLiteral("00:00:06");
    clipped.OutputName = QStringLiteral("renamed");
    tasks.replace(1, clipped);
    tasks.appendLog(3, "Conversion failed!\n");
    tasks.setStatus(3, TaskStatus::Failed);
    tasks.setStatus(2, TaskStatus::Complete);
    const QStringList before = snapshot(tasks);
    // The tip shown for the failed row is kept to prove Undo restores it with the status.
    const QString failedTip = w.statusTip(3);

    QTreeView* list = taskList(w);
    // True adds each row to the selection, so {1, 3} selects two rows apart.
    for (const int row : selected)
        SelectRow(list, row, true);
    if (command == QStringLiteral("Backspace"))
        QTest::keyClick(list, Qt::Key_Backspace);
    else if (command == QStringLiteral("Delete"))
        QTest::keyClick(list, Qt::Key_Delete);
    else
        QVERIFY(w.trigger(child<QAction>(w, qPrintable(command))));
    // Remove {1, 3} or Delete {0, 3} leaves 4 - 2 = 2 rows; Clear and Backspace leave 4 - 4 = 0.
    QCOMPARE(tasks.count(), 4 - (command.startsWith(QStringLiteral("actRemove")) || command == QStringLiteral("Delete")
                                     ? selected.size()
                                     : 4));

    if (undo == QStringLiteral("key")) {
        QTest::keyClick(w.form.get(), Qt::Key_Z, Qt::ControlModifier);
    } else {
        auto* menu = child<QMenu>(w, "ppmTask");
        // The pop-up menu is opened to prove it offers an item named Undo; the menu is then hidden
        // and the action triggered directly.
        w.form->editing().PopupMenu(QPoint(5, 5));
        QVERIFY(menu->isVisible());
        QAction* item = child<QAction>(w, "actUndo");
        QCOMPARE(item->text(), QStringLiteral("Undo"));
        menu->hide();
        QVERIFY(w.trigger(item));
    }

    // After Undo the rows, their captions, the failed status with its tip and the Start command
    // are all back.
    QCOMPARE(snapshot(tasks), before);
    QCOMPARE(w.captions().size(), 4);
    QCOMPARE(w.status(3), QStringLiteral("Failed"));
    QCOMPARE(w.statusTip(3), failedTip);
    QVERIFY(child<QAction>(w, "actStart")->isEnabled());
    // Once only: the rows are back, and a second Undo has nothing to bring.
    QTest::keyClick(w.form.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(snapshot(tasks), before);
}

// Undo is held back while a batch runs and works once it has stopped.
void TestKeyboard::undoWaitsForTheBatch()
{
    WindowFixture w;
    // The batch encoder is installed before the window opens for a batch; the test fails at once
    // if it cannot be.
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.addTask(w.dir.path() + QStringLiteral("slow.avi"));
    // gone.avi is removed before Start, leaving slow.avi as the only task of the batch.
    w.addTask(w.dir.path() + QStringLiteral("gone.avi"));
    SelectRow(taskList(w), 1, true);
    QVERIFY(w.trigger(child<QAction>(w, "actRemove")));
    QVERIFY(w.trigger(child<QAction>(w, "actStart")));
    // Waits until the encoder has been run at least once, so the batch is known to be going.
    QTRY_VERIFY(!w.batchEncoderRuns().isEmpty());

    // A task may not join a running batch, not even by Undo.
    QTest::keyClick(w.form.get(), Qt::Key_Z, Qt::ControlModifier);
    // One row: gone.avi did not return while the batch ran.
    QCOMPARE(w.rows(), 1);

    // Once the batch has stopped and the window is idle, the same Ctrl+Z puts gone.avi back below
    // slow.avi.
    QVERIFY(w.trigger(child<QAction>(w, "actStop")));
    QTRY_VERIFY(w.isIdle());
    QTest::keyClick(w.form.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.captions(),
             (QStringList{w.dir.path() + QStringLiteral("slow.avi"), w.dir.path() + QStringLiteral("gone.avi")}));
}

// After A is removed the rows are B, C, D, so row 1 is C; Undo puts A back at row 0 and C moves to
// row 2.
void TestKeyboard::gridKeepsItsTaskThroughUndo()
{
    WindowFixture w;
    openWithFourTasks(w);
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QTreeView* list = taskList(w);
    SelectRow(list, 0, true);
    QVERIFY(w.trigger(child<QAction>(w, "actRemove")));
    clickRow(list, 1); // C, below the row where A was
    auto* grid = child<ValueListEditor>(w, "vleOutput");
    QCOMPARE(grid->Values(kNewFilename), QStringLiteral("C.mp4"));

    // A comes back above C while the grid shows C; the edit still goes to C.
    QTest::keyClick(w.form.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.rows(), 4);
    QVERIFY(typeIntoGrid(grid, kNewFilename, QStringLiteral("edited.mp4")));
    // The edit must land on C at its new row 2, while B at row 1 keeps "B".
    QCOMPARE(w.form->tasks().at(2).OutputName, QStringLiteral("edited"));
    QCOMPARE(w.form->tasks().at(1).OutputName, QStringLiteral("B"));
}

void TestKeyboard::restoredListIsNotHidden()
{
    WindowFixture w;
    ltvItemData task;
    // A single task with status "OK" and its own output name, written as a saved queue before the
    // window opens.
    task.FileName = w.dir.path() + QStringLiteral("kept.avi");
    task.Status = QStringLiteral("OK");
    task.OutputName = QStringLiteral("kept");
    // Tasks whose input has gone are not restored.
    w.dir.write(QStringLiteral("kept.avi"), "x");
    // The queue file sits at the path derived from the preferences file, where the window finds it
    // on opening.
    WriteQueueFile(QueueFilePathFor(w.dir.preferencesFile()), {task});
    w.open();
    // Visibility checks need the window really shown on screen.
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));

    // The restored task is in the list, the list is visible and the welcome panel "panbg" is
    // hidden.
    QCOMPARE(w.captions(), QStringList{task.FileName});
    QVERIFY(taskList(w)->isVisible());
    QVERIFY(!child<QWidget>(w, "panbg")->isVisible());
}

// `closes` tells whether Escape should close the dialog; the viewers close, the editing dialogs
// stay open.
void TestKeyboard::escapeClosesViewersOnly_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("closes");
    QTest::addRow("About") << "TAboutForm" << true;
    QTest::addRow("Encoder Log") << "TLogForm" << true;
    // These edit; Escape leaves them as it always did.
    QTest::addRow("Settings") << "TSettingForm" << false;
    QTest::addRow("custom size") << "TSizeForm" << false;
}

void TestKeyboard::escapeClosesViewersOnly()
{
    QFETCH(QString, dialog);
    QFETCH(bool, closes);
    WindowFixture w;
    w.open();
    w.addTask(w.dir.path() + QStringLiteral("a.avi"));
    // The selected row is given some log output for the Encoder Log to show.
    w.form->tasks().appendLog(0, "encoder output\n");
    SelectRow(taskList(w), 0, true);

    QDialog* shown = nullptr;
    if (dialog == QStringLiteral("TAboutForm")) {
        QVERIFY(w.trigger(child<QAction>(w, "actAbout")));
        shown = w.form->aboutForm();
    } else if (dialog == QStringLiteral("TLogForm")) {
        QVERIFY(w.trigger(child<QAction>(w, "actShowLog")));
        shown = w.form->logForm();
    } else if (dialog == QStringLiteral("TSettingForm")) {
        QVERIFY(w.trigger(child<QAction>(w, "actSettings")));
        shown = w.form->settingForm();
    } else {
        w.form->sizeForm()->show();
        shown = w.form->sizeForm();
    }
    // The object name ties the data row to the dialog actually shown.
    QCOMPARE(shown->objectName(), dialog);
    QVERIFY(shown->isVisible());
    // While any of these dialogs is shown the main form is disabled.
    QVERIFY(!w.form->isEnabled());

    QTest::keyClick(shown, Qt::Key_Escape);
    // A viewer closes and gives the form back; an editing dialog stays open and the form stays
    // disabled.
    QCOMPARE(shown->isVisible(), !closes);
    QCOMPARE(w.form->isEnabled(), closes);
    // Closes whatever is left open before the fixture ends.
    shown->close();
}

void TestKeyboard::startAsAccessibleButton_data()
{
    QTest::addColumn<int>("key"); // 0: the accessible press action
    QTest::addRow("press action") << 0;
    QTest::addRow("Space") << int(Qt::Key_Space);
    QTest::addRow("Enter") << int(Qt::Key_Return);
}

// The picture button must present itself to assistive tools as a focusable button named Start that
// offers a press action; pressing it by that action, by Space or by Enter starts the batch.
void TestKeyboard::startAsAccessibleButton()
{
    QFETCH(int, key);
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.addTask(w.dir.path() + QStringLiteral("a.avi"));
    auto* start = child<PictureButton>(w, "imgStart");

    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(start);
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Start"));
    QVERIFY(button->state().focusable);
    QVERIFY(start->focusPolicy() & Qt::TabFocus);
    QAccessibleActionInterface* actions = button->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

    if (key == 0) {
        actions->doAction(QAccessibleActionInterface::pressAction());
    } else {
        start->setFocus();
        QTest::keyClick(start, Qt::Key(key));
    }
    // Exactly one encoder run for the single task; the test then waits for the batch to finish.
    QTRY_COMPARE(w.batchEncoderRuns().size(), 1);
    QTRY_VERIFY(w.isIdle());
}

void TestKeyboard::buttonsHaveNames()
{
    WindowFixture w;
    w.open();
    // Clear can be pressed while the list holds a task.
    w.addTask(w.dir.path() + QStringLiteral("a.avi"));
    // The Pause name appears twice on different widgets; the player's button is named "Pause /
    // Resume".
    const QList<QPair<const char*, QString>> names{
        {"imgStart", QStringLiteral("Start")}, {"imgStop", QStringLiteral("Stop")},
        {"imgPause", QStringLiteral("Pause")}, {"imgResume", QStringLiteral("Resume")},
        {"sbtnPlay", QStringLiteral("Play")},  {"sbtnPause", QStringLiteral("Pause / Resume")},
        {"sbtnStop", QStringLiteral("Stop")},  {"sbtnClear", QStringLiteral("Clear")},
        {"btnVideo", QStringLiteral("Video")},
    };
    // QVERIFY2 reports which button failed by its object name.
    for (const auto& [name, expected] : names) {
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(child<QWidget>(w, name));
        QVERIFY2(button, name);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), expected);
        QVERIFY2(button->actionInterface() &&
                     button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()),
                 name);
    }
}

// `asked` tells what the fake desktop must have recorded: an opened help page, an open-files
// request, a folder request with its title, or an encoder run.
void TestKeyboard::shortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("asked"); // what the window asked of the desktop
    QTest::addRow("F1 Help") << QKeySequence(Qt::Key_F1) << "help";
    QTest::addRow("Ctrl+O Add File") << QKeySequence(Qt::CTRL | Qt::Key_O) << "files";
    QTest::addRow("Ctrl+Shift+O Add Dir") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O) << "folder";
    QTest::addRow("Ctrl+Return Start") << QKeySequence(Qt::CTRL | Qt::Key_Return) << "start";
}

void TestKeyboard::shortcuts()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, asked);
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.addTask(w.dir.path() + QStringLiteral("a.avi"));
    // The task list holds the focus, so each shortcut is tried while the list would see the keys
    // first.
    taskList(w)->setFocus();

    QTest::keySequence(w.form.get(), keys);

    if (asked == QStringLiteral("help")) {
        QCOMPARE(w.desktop.opened.size(), 1);
        // Help opens one local file whose path ends with "framewright-help.html".
        QVERIFY(w.desktop.opened.constFirst().toLocalFile().endsWith(QStringLiteral("framewright-help.html")));
    } else if (asked == QStringLiteral("files")) {
        QCOMPARE(w.desktop.openFilters.size(), 1);
    } else if (asked == QStringLiteral("folder")) {
        QCOMPARE(w.desktop.folderTitles, QStringList{QStringLiteral("Add a directory to the Task List")});
    } else {
        // Ctrl+Return runs the encoder once for the single task, then the window goes idle.
        QTRY_COMPARE(w.batchEncoderRuns().size(), 1);
        QTRY_VERIFY(w.isIdle());
    }
}

// Tool buttons, a picture button and a group's button, each of which must draw a visible focus
// mark.
void TestKeyboard::focusIsShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("Clear") << "sbtnClear";
    QTest::addRow("About") << "SpeedButton1";
    QTest::addRow("Add File") << "sbtnAddFile";
    QTest::addRow("Play") << "sbtnPlay";
    QTest::addRow("Start") << "imgStart";
    QTest::addRow("a group's button") << "btnAudio";
}

void TestKeyboard::focusIsShown()
{
    QFETCH(QString, name);
    WindowFixture w;
    w.open();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.addTask(w.dir.path() + QStringLiteral("a.avi"));
    auto* control = w.form->findChild<QWidget*>(name);
    QVERIFY(control && control->isVisible() && control->isEnabled());
    QVERIFY(control->focusPolicy() & Qt::TabFocus);
    // The focus is moved to the output folder edit first, so the first image is taken without
    // focus.
    child<QWidget>(w, "edtOutputdir")->setFocus();
    QTRY_VERIFY(!control->hasFocus());
    const QImage unfocused = control->grab().toImage();

    // Focus is given with TabFocusReason, as Tab would give it.
    control->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(control->hasFocus());
    // Any difference between the two images counts as a shown focus mark.
    QVERIFY(control->grab().toImage() != unfocused);
}

void TestKeyboard::tabWalksEveryControl_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addRow("Tab") << true;
    QTest::addRow("Shift+Tab") << false;
}

// From the task list round every control of the window, in reading order,
// and back to the list; each grid is passed, none holds on to the focus.
void TestKeyboard::tabWalksEveryControl()
{
    QFETCH(bool, forward);
    WindowFixture w;
    openWithFourTasks(w);
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QTreeView* list = taskList(w);
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());

    QStringList walked;
    // At most 60 steps, so a walk that never gets back to the list still ends; the compare below
    // then fails.
    for (int step = 0; step < 60; ++step) {
        // Shift+Tab comes as Backtab from a real keyboard.
        if (forward)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget* at = QApplication::focusWidget();
        QVERIFY(at);
        // Arriving back at the task list ends the round.
        if (at == list)
            break;
        // A cell's editor stands for its grid.
        while (at->parentWidget() && !qobject_cast<ValueListEditor*>(at) && at->objectName().isEmpty())
            at = at->parentWidget();
        walked << at->objectName();
    }
    // 27 controls, in reading order from the list's top right through the panels to the bottom
    // buttons.
    QStringList expected{QStringLiteral("sbtnAddFile"), QStringLiteral("sbtnAddDir"),   QStringLiteral("sbtnOptions"),
                         QStringLiteral("TrackBar"),    QStringLiteral("sbtnPlay"),     QStringLiteral("sbtnPause"),
                         QStringLiteral("sbtnStop"),    QStringLiteral("btnOutput"),    QStringLiteral("vleOutput"),
                         QStringLiteral("btnVideo"),    QStringLiteral("vleVideo"),     QStringLiteral("btnAudio"),
                         QStringLiteral("vleAudio"),    QStringLiteral("btnAdvanced"),  QStringLiteral("vleAdvanced"),
                         QStringLiteral("cmbProfile"),  QStringLiteral("bbtnSetting"),  QStringLiteral("edtOutputdir"),
                         QStringLiteral("bbtnBrowser"), QStringLiteral("bbtnOpen"),     QStringLiteral("imgStart"),
                         QStringLiteral("sbtnDelete"),  QStringLiteral("sbtnClear"),    QStringLiteral("sbtnUp"),
                         QStringLiteral("sbtnDown"),    QStringLiteral("SpeedButton1"), QStringLiteral("SpeedButton2")};
    // Shift+Tab must meet the same controls in reverse order.
    if (!forward)
        std::reverse(expected.begin(), expected.end());
    QCOMPARE(walked, expected);
}

// `next` is the control that must hold the focus after the key; from vleOutput, Tab and Escape go
// on to btnVideo and Shift+Tab goes back to btnOutput.
void TestKeyboard::gridLetsGo_data()
{
    QTest::addColumn<bool>("editing"); // a value typed into the open editor first
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("outputName"); // the task's, after the key
    QTest::addRow("Tab") << false << int(Qt::Key_Tab) << int(Qt::NoModifier) << "btnVideo"
                         << "A";
    QTest::addRow("Shift+Tab") << false << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "btnOutput"
                               << "A";
    QTest::addRow("Escape") << false << int(Qt::Key_Escape) << int(Qt::NoModifier) << "btnVideo"
                            << "A";
    QTest::addRow("Tab keeps the edit") << true << int(Qt::Key_Tab) << int(Qt::NoModifier) << "btnVideo"
                                        << "typed";
    QTest::addRow("Shift+Tab keeps the edit") << true << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "btnOutput"
                                              << "typed";
    QTest::addRow("Escape drops the edit") << true << int(Qt::Key_Escape) << int(Qt::NoModifier) << "btnVideo"
                                           << "A";
}

void TestKeyboard::gridLetsGo()
{
    QFETCH(bool, editing);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, next);
    QFETCH(QString, outputName);
    WindowFixture w;
    openWithFourTasks(w);
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    clickRow(taskList(w), 0);
    auto* grid = child<ValueListEditor>(w, "vleOutput");
    // Row 0 is A, so the grid starts at "A.mp4" and the task's output name at "A".
    QCOMPARE(grid->Values(kNewFilename), QStringLiteral("A.mp4"));

    QWidget* target = grid;
    // With an edit open, the key goes to the cell's editor rather than to the grid.
    if (editing) {
        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentCell(grid->FindRow(kNewFilename), 1);
        grid->edit(grid->currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        QVERIFY(editor);
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("typed.mp4"));
        target = editor;
    } else {
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(grid->hasFocus());
    }
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    // Focus left the grid, the cell editor is closed, and the output name holds "typed" after Tab
    // or Shift+Tab, or is still "A" after Escape.
    QTRY_VERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), next);
    QTRY_VERIFY(!grid->indexWidget(grid->currentIndex()));
    QCOMPARE(w.form->tasks().at(0).OutputName, outputName);
}

// With A to D: Ctrl+Down on {1, 2} moves B and C past D, giving ADBC; Ctrl+Up on {1, 3} moves B
// past A and D past C, giving BADC; at either end nothing moves.
void TestKeyboard::ctrlArrowsMoveTasks_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("order");
    QTest::addRow("Ctrl+Down two") << int(Qt::Key_Down) << QList<int>{1, 2} << "ADBC";
    QTest::addRow("Ctrl+Up two apart") << int(Qt::Key_Up) << QList<int>{1, 3} << "BADC";
    QTest::addRow("Ctrl+Up at the top") << int(Qt::Key_Up) << QList<int>{0} << "ABCD";
    QTest::addRow("Ctrl+Down at the bottom") << int(Qt::Key_Down) << QList<int>{3} << "ABCD";
}

void TestKeyboard::ctrlArrowsMoveTasks()
{
    QFETCH(int, key);
    QFETCH(QList<int>, selected);
    QFETCH(QString, order);
    WindowFixture w;
    openWithFourTasks(w);
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QTreeView* list = taskList(w);
    for (const int row : selected)
        SelectRow(list, row, true);
    list->setFocus();

    QTest::keyClick(list, Qt::Key(key), Qt::ControlModifier);

    // The order is read from the captions' base names, one letter per row.
    QString now;
    for (const QString& caption : w.captions())
        now += QFileInfo(caption).baseName();
    QCOMPARE(now, order);
    // The moved tasks stay selected, so that the keys can move them on.
    QCOMPARE(list->selectionModel()->selectedRows().size(), selected.size());
}

// During a batch the running task keeps its row, yet the move commands stay enabled for the task
// that waits.
void TestKeyboard::ctrlArrowsLeaveTheRunningTask()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.addTask(w.dir.path() + QStringLiteral("slow.avi"));
    w.addTask(w.dir.path() + QStringLiteral("second.avi"));
    // Selecting the running row and pressing Ctrl+Down leaves slow.avi at row 0.
    SelectRow(taskList(w), 0, true);
    QVERIFY(w.trigger(child<QAction>(w, "actStart")));
    QTRY_VERIFY(!w.batchEncoderRuns().isEmpty());

    // The running task stays where it is; the waiting one moves past it.
    QVERIFY(child<QAction>(w, "actMoveDown")->isEnabled());
    QTest::keyClick(w.form.get(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(QFileInfo(w.captions().value(0)).baseName(), QStringLiteral("slow"));
    // With the waiting row selected instead, Ctrl+Up moves second.avi above slow.avi, which is
    // still converting at row 1.
    SelectRow(taskList(w), 0, false);
    SelectRow(taskList(w), 1, true);
    QTest::keyClick(w.form.get(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(QFileInfo(w.captions().value(0)).baseName(), QStringLiteral("second"));
    QCOMPARE(w.status(1), QStringLiteral("Converting"));

    // After Stop, the move command is still enabled; the stopped task reads "Stop" and the other
    // reads "OK".
    QVERIFY(w.trigger(child<QAction>(w, "actStop")));
    QTRY_VERIFY(w.isIdle());
    QVERIFY(child<QAction>(w, "actMoveDown")->isEnabled());
    QCOMPARE(w.status(1), QStringLiteral("Stop"));
    QCOMPARE(w.status(0), QStringLiteral("OK"));
}

// Creates the application and runs every slot of TestKeyboard; the moc include that follows is
// needed because a Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
