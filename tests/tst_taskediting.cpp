// Editing the task list (remove, clear, move, keys, pop-up menu, column
// widths) and each task's output settings in the output grid, up to a real
// conversion of an edited task.
#include "ProgramDir.h"
#include "RecordingDesktop.h"
#include "TaskListRows.h"
#include "TestMedia.h"

#include "WindowLookup.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAdding.h"
#include "gui/window/TaskEditing.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

// Keys of the three output grid rows that outputGrid reads and the tests type into.
const QString kNewFilename = QStringLiteral("New Filename");
const QString kStartTime = QStringLiteral("Start Time");
const QString kEndTime = QStringLiteral("End Time");

// A task named by one letter; every field carries the letter or its own
// times so that a moved record can be recognised whole.
ltvItemData taskRecord(const QString& name, const QString& duration,
                       const QString& sourceStart = QStringLiteral("00:00:00.0"))
{
    ltvItemData task;
    task.FileName = name;
    task.Duration = duration;
    task.VideoSize = QStringLiteral(" 320x240");
    task.Status = QStringLiteral("OK");
    task.OutputName = name;
    task.OutputExt = QStringLiteral(".avi");
    // ClipStart copies the source start, and ClipEnd and ClipLength copy the duration, so a fresh
    // record clips the whole source; validateStoresOutputSettings compares against these values.
    task.SourceStart = sourceStart;
    task.SourceEnd = duration;
    task.ClipLength = duration;
    task.ClipStart = sourceStart;
    task.ClipEnd = duration;
    return task;
}

void addTask(TMainForm& form, const ltvItemData& task)
{
    // Appends straight to the form's task store, bypassing the add queue that editedTaskConverts
    // uses; the list view then shows the record as a row.
    form.tasks().append(task);
}

// Joins column 0 of each row; as every task name is one letter, the result spells the order, e.g.
// BAC, or only the selected rows when selectedOnly is set.
QString rowNames(const TMainForm& form, bool selectedOnly)
{
    const WindowLookup ui(form);
    QString names;
    for (int row = 0; row < ListRows(ui.named<QTreeView>("ltvTask")); ++row) {
        if (!selectedOnly || RowSelected(ui.named<QTreeView>("ltvTask"), row))
            names += CellText(ui.named<QTreeView>("ltvTask"), row, 0);
    }
    return names;
}

// Clears the selection, then selects each row whose name occurs in names, so AC selects A and C
// and an empty string selects nothing; names are matched as substrings, which only works because
// they are single letters.
void select(TMainForm& form, const QString& names)
{
    const WindowLookup ui(form);
    ui.named<QTreeView>("ltvTask")->clearSelection();
    for (int row = 0; row < ListRows(ui.named<QTreeView>("ltvTask")); ++row)
        SelectRow(ui.named<QTreeView>("ltvTask"), row,
                  names.contains(CellText(ui.named<QTreeView>("ltvTask"), row, 0)));
}

// Name, start and end in that order; a cleared grid compares equal to QStringList(3), three empty
// strings.
QStringList outputGrid(const TMainForm& form)
{
    const WindowLookup ui(form);
    return {ui.named<ValueListEditor>("vleOutput")->Values(kNewFilename),
            ui.named<ValueListEditor>("vleOutput")->Values(kStartTime),
            ui.named<ValueListEditor>("vleOutput")->Values(kEndTime)};
}

QPoint cellCentre(const ValueListEditor* grid, const QString& key)
{
    // The value cell's centre in the grid's viewport coordinates, matching the mouse clicks sent
    // to the viewport.
    return grid->visualItemRect(grid->item(grid->FindRow(key), 1)).center();
}

// The in-place editor of the value cell of the row named `key`, opened as
// a click on the cell opens it.
QLineEdit* openEditor(ValueListEditor* grid, const QString& key)
{
    grid->setCurrentCell(grid->FindRow(key), 1);
    if (!grid->indexWidget(grid->currentIndex()))
        grid->edit(grid->currentIndex());
    // Null when no editor is open or it is not a line edit, which callers check.
    return qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
}

// The shown main window with the tasks A, B and C (10, 20 and 30 seconds)
// and the list commands enabled, as adding them leaves it.
struct Fixture {
    // Declared first, so it is built before the form and destroyed after it.
    RecordingDesktop desktop;
    ProgramDir dir;
    std::unique_ptr<TMainForm> form;
    WindowLookup ui;

    // tasks can be 0 for tests that add their own records; the list commands are enabled only when
    // at least one task was added.
    void open(int tasks = 3)
    {
        form = std::make_unique<TMainForm>(dir.programFile());
        ui = WindowLookup(*form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Set before any task is added, so the output grid shows names with .mp4, e.g. A.mp4,
        // whatever extension the record stores.
        form->setProfileExt(QStringLiteral(".mp4"));
        for (int i = 0; i < tasks; ++i)
            addTask(*form, taskRecord(QString(QChar(u'A' + i)), QStringLiteral("00:00:%1").arg((i + 1) * 10)));
        if (tasks > 0)
            form->SetListCommandsEnabled(true);
    }
};

} // namespace

class TestTaskEditing : public QObject
{
    Q_OBJECT

private slots:
    void movesExchangeWholeRecords_data();
    void movesExchangeWholeRecords();
    void removeAndClear_data();
    void removeAndClear();
    void clickShowsFirstSelectedTask();
    void validateStoresOutputSettings_data();
    void validateStoresOutputSettings();
    void validateWithoutSelectionChangesNothing();
    void nameOutsideTheFolderIsRefused_data();
    void nameOutsideTheFolderIsRefused();
    void pressWithoutTaskShowsTip();
    void popupEnablesItems_data();
    void popupEnablesItems();
    void resizeSpreadsWidthChange_data();
    void resizeSpreadsWidthChange();
    void editedTaskConverts();
};

void TestTaskEditing::movesExchangeWholeRecords_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("selectedAfter");

    // Up: each selected row below the top is exchanged with the row above, and the upper position
    // becomes selected while the lower one is not. Trace for up A,B: B swaps with A giving BAC,
    // row 0 is selected and row 1 not, so only B stays selected.
    QTest::addRow("up A,B") << true << "AB"
                            << "BAC"
                            << "B";
    QTest::addRow("up B,C") << true << "BC"
                            << "BCA"
                            << "BC";
    QTest::addRow("up A,C") << true << "AC"
                            << "ACB"
                            << "AC";
    QTest::addRow("up all") << true << "ABC"
                            << "BCA"
                            << "BC";
    QTest::addRow("up first only") << true << "A"
                                   << "ABC"
                                   << "A";
    QTest::addRow("up nothing") << true << ""
                                << "ABC"
                                << "";
    // Down works from the second-last row upwards. Trace for down A,B: B swaps with C giving ACB,
    // then A swaps with C giving CAB, and both moved rows stay selected; a selected last row is
    // not moved.
    QTest::addRow("down A,B") << false << "AB"
                              << "CAB"
                              << "AB";
    QTest::addRow("down B,C") << false << "BC"
                              << "ACB"
                              << "B";
    QTest::addRow("down A,C") << false << "AC"
                              << "BAC"
                              << "AC";
    QTest::addRow("down last only") << false << "C"
                                    << "ABC"
                                    << "C";
    QTest::addRow("down nothing") << false << ""
                                  << "ABC"
                                  << "";
}

void TestTaskEditing::movesExchangeWholeRecords()
{
    QFETCH(bool, up);
    QFETCH(QString, selected);
    QFETCH(QString, order);
    QFETCH(QString, selectedAfter);
    Fixture fixture;
    fixture.open();
    TMainForm& form = *fixture.form;
    const WindowLookup& ui = fixture.ui;
    select(form, selected);
    // A marker in the output grid; the last check shows the move leaves the grid as it was.
    form.SetGridValue(0, kNewFilename, QStringLiteral("shown.mp4"));

    QAction* command = up ? ui.named<QAction>("actMoveUp") : ui.named<QAction>("actMoveDown");
    QVERIFY(command->isEnabled());
    command->trigger();

    QCOMPARE(rowNames(form, false), order);
    QCOMPARE(rowNames(form, true), selectedAfter);
    // Each record still matches its letter in every field, A giving 1 and 00:00:10, so whole
    // records were exchanged and not just the names.
    for (int row = 0; row < 3; ++row) {
        const ltvItemData task = form.tasks().at(row);
        const int number = task.FileName.at(0).unicode() - u'A' + 1;
        const QString duration = QStringLiteral("00:00:%1").arg(number * 10);
        QCOMPARE(task.OutputName, task.FileName);
        QCOMPARE(task.Duration, duration);
        QCOMPARE(task.ClipEnd, duration);
    }
    QCOMPARE(ui.named<ValueListEditor>("vleOutput")->Values(kNewFilename), QStringLiteral("shown.mp4"));
}

void TestTaskEditing::removeAndClear_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("remaining");

    // Remove and the Delete keys take out the selected rows; the Clear commands, Backspace and
    // Ctrl+Alt+Backspace empty the whole list whatever is selected.
    QTest::addRow("Remove command") << "actRemove"
                                    << "B"
                                    << "AC";
    QTest::addRow("Delete button") << "sbtnDelete"
                                   << "AC"
                                   << "B";
    QTest::addRow("Remove menu item, all") << "actRemove"
                                           << "ABC"
                                           << "";
    QTest::addRow("Remove, nothing selected") << "actRemove"
                                              << ""
                                              << "ABC";
    QTest::addRow("Delete key") << "Delete"
                                << "B"
                                << "AC";
    QTest::addRow("Shift+Delete") << "Shift+Delete"
                                  << "C"
                                  << "AB";
    QTest::addRow("Clear command") << "actClear"
                                   << "B"
                                   << "";
    QTest::addRow("Clear button") << "sbtnClear"
                                  << ""
                                  << "";
    QTest::addRow("Clear menu item") << "actClear"
                                     << "A"
                                     << "";
    QTest::addRow("Backspace") << "Backspace"
                               << "B"
                               << "";
    QTest::addRow("Ctrl+Alt+Backspace") << "Ctrl+Alt+Backspace"
                                        << ""
                                        << "";
}

void TestTaskEditing::removeAndClear()
{
    QFETCH(QString, command);
    QFETCH(QString, selected);
    QFETCH(QString, remaining);
    Fixture fixture;
    fixture.open();
    TMainForm& form = *fixture.form;
    const WindowLookup& ui = fixture.ui;
    select(form, selected);
    form.editing().ShowTaskInOutputGrid();
    // The grid is filled first, and with a selection it must show a name, so the empty grid
    // checked afterwards proves the command cleared it.
    QVERIFY(selected.isEmpty() || !ui.named<ValueListEditor>("vleOutput")->Values(kNewFilename).isEmpty());

    // A name is tried as an action, then as a tool button, and only then as a key; sbtnDelete ends
    // with Delete too but is found as a button first.
    if (auto* action = form.findChild<QAction*>(command)) {
        QVERIFY(action->isEnabled());
        action->trigger();
    } else if (auto* button = form.findChild<QToolButton*>(command)) {
        button->click();
    } else if (command.endsWith(QStringLiteral("Delete"))) {
        QTest::keyClick(ui.named<QTreeView>("ltvTask"), Qt::Key_Delete,
                        command.startsWith(QStringLiteral("Shift")) ? Qt::ShiftModifier : Qt::NoModifier);
    } else {
        QTest::keyClick(ui.named<QTreeView>("ltvTask"), Qt::Key_Backspace,
                        command.startsWith(QStringLiteral("Ctrl")) ? Qt::ControlModifier | Qt::AltModifier
                                                                   : Qt::NoModifier);
    }

    QCOMPARE(rowNames(form, false), remaining);
    // After every command the output grid is empty, even when nothing was removed.
    QCOMPARE(outputGrid(form), QStringList(3));
    // The list commands and Start follow whether any task remains.
    for (QAction* listCommand :
         {ui.named<QAction>("actMoveUp"), ui.named<QAction>("actMoveDown"), ui.named<QAction>("actRemove"),
          ui.named<QAction>("actClear"), ui.named<QAction>("actStart")})
        QCOMPARE(listCommand->isEnabled(), !remaining.isEmpty());
}

void TestTaskEditing::clickShowsFirstSelectedTask()
{
    Fixture fixture;
    fixture.open();
    TMainForm& form = *fixture.form;
    const WindowLookup& ui = fixture.ui;
    // Gives B its own clip times and a .mkv extension, so the grid shows whether it reads the
    // stored record.
    ltvItemData b = form.tasks().at(1);
    b.ClipStart = QStringLiteral("00:00:02");
    b.ClipEnd = QStringLiteral("00:00:15.5");
    b.OutputExt = QStringLiteral(".mkv");
    form.tasks().replace(1, b);
    QWidget* viewport = ui.named<QTreeView>("ltvTask")->viewport();
    const auto centreOf = [&ui](int row) { return RowRect(ui.named<QTreeView>("ltvTask"), row).center(); };

    // Clicks C, then adds B with Control; the grid shows B's clip times.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centreOf(2));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centreOf(1));
    QCOMPARE(rowNames(form, true), QStringLiteral("BC"));
    // The profile's extension, not the one stored with the task.
    QCOMPARE(outputGrid(form),
             (QStringList{QStringLiteral("B.mp4"), QStringLiteral("00:00:02"), QStringLiteral("00:00:15.5")}));

    // Keys move the selection, and the grid follows it.
    QTest::keyClick(ui.named<QTreeView>("ltvTask"), Qt::Key_Home);
    // Home selected A, and the grid switched to A's name.
    QCOMPARE(outputGrid(form).constFirst(), QStringLiteral("A.mp4"));

    // A click below the last row clears the selection; QTRY_COMPARE keeps polling until the grid
    // reads empty or the timeout passes.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(20, viewport->height() - 10));
    QCOMPARE(rowNames(form, true), QString());
    QTRY_COMPARE(outputGrid(form), QStringList(3));
}

void TestTaskEditing::validateStoresOutputSettings_data()
{
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("sourceStart");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("stored"); // OutputName, OutputExt, ClipStart, ClipEnd, ClipLength

    const QString minute = QStringLiteral("00:01:00");
    const QString zero = QStringLiteral("00:00:00.0");
    // ClipLength is end minus start, 50 - 10 = 40 seconds; stored times are written without the
    // tenths the record started with, 00:00:00 rather than 00:00:00.0.
    QTest::addRow("clip inside") << minute << zero << "A.mp4"
                                 << "00:00:10"
                                 << "00:00:50" << QStringList{"A", ".mp4", "00:00:10", "00:00:50", "00:00:40"};
    // A start not before the end is dropped and the old start kept, so the length is 20 - 0 = 20
    // seconds.
    QTest::addRow("start after end keeps old start")
        << minute << zero << "A.mp4"
        << "00:00:30"
        << "00:00:20" << QStringList{"A", ".mp4", "00:00:00", "00:00:20", "00:00:20"};
    // A start at the source's end is dropped, while an end past the duration is taken as is,
    // giving a length of five minutes.
    QTest::addRow("start at source end, end unbounded")
        << minute << zero << "A.mp4"
        << "00:01:00"
        << "00:05:00" << QStringList{"A", ".mp4", "00:00:00", "00:05:00", "00:05:00"};
    QTest::addRow("malformed start") << minute << zero << "A.mp4"
                                     << "abc"
                                     << "00:00:50" << QStringList{"A", ".mp4", "00:00:00", "00:00:50", "00:00:50"};
    // A zero end, like the unreadable pair below, falls back to the old end of one minute.
    QTest::addRow("zero end keeps old end")
        << minute << zero << "A.mp4"
        << "00:00:10"
        << "00:00:00" << QStringList{"A", ".mp4", "00:00:00", "00:01:00", "00:01:00"};
    QTest::addRow("both malformed") << minute << zero << "A.mp4"
                                    << ""
                                    << "1:2" << QStringList{"A", ".mp4", "00:00:00", "00:01:00", "00:01:00"};
    QTest::addRow("negative start") << minute << zero << "A.mp4"
                                    << "-1:00:00"
                                    << "00:00:50" << QStringList{"A", ".mp4", "00:00:00", "00:00:50", "00:00:50"};
    // With the source starting at 5 s, a start of 1 s is taken, but an end of 4 s is not after the
    // source start and is dropped; length 60 - 1 = 59 s.
    QTest::addRow("end not after source start")
        << minute << "00:00:05"
        << "A.mp4"
        << "00:00:01"
        << "00:00:04" << QStringList{"A", ".mp4", "00:00:01", "00:01:00", "00:00:59"};
    // Times are stored in tenths: 00:01:23.45 becomes 00:01:23.5 and 00:00:10.25 becomes
    // 00:00:10.2, so the length is 3600 - 10.2 = 3589.8 s, shown as 00:59:49.8.
    QTest::addRow("times rounded to tenths") << "00:01:23.45" << zero << "A.mp4" << zero << "00:01:23.45"
                                             << QStringList{"A", ".mp4", "00:00:00", "00:01:23.5", "00:01:23.5"};
    QTest::addRow("tenths tie to even") << minute << zero << "A.mp4"
                                        << "00:00:10.25"
                                        << "01:00:00"
                                        << QStringList{"A", ".mp4", "00:00:10.2", "01:00:00", "00:59:49.8"};
    // The name is split at the last dot into OutputName and OutputExt; with no dot the extension
    // is empty.
    QTest::addRow("extension typed") << minute << zero << "holiday.avi" << zero << minute
                                     << QStringList{"holiday", ".avi", "00:00:00", "00:01:00", "00:01:00"};
    QTest::addRow("no extension") << minute << zero << "movie" << zero << minute
                                  << QStringList{"movie", "", "00:00:00", "00:01:00", "00:01:00"};
    QTest::addRow("last dot decides") << minute << zero << "clip.part1.mkv" << zero << minute
                                      << QStringList{"clip.part1", ".mkv", "00:00:00", "00:01:00", "00:01:00"};
    // An emptied name is the input's own again, with the profile's extension,
    // as on a fresh row.
    QTest::addRow("emptied name") << minute << zero << "" << zero << minute
                                  << QStringList{"A", ".mp4", "00:00:00", "00:01:00", "00:01:00"};
    // A name that is only an extension is ignored, leaving A with the profile's .mp4 rather than
    // the record's .avi.
    QTest::addRow("extension left alone")
        << minute << zero << ".mkv" << zero << minute << QStringList{"A", ".mp4", "00:00:00", "00:01:00", "00:01:00"};
}

void TestTaskEditing::validateStoresOutputSettings()
{
    QFETCH(QString, duration);
    QFETCH(QString, sourceStart);
    QFETCH(QString, name);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, stored);
    Fixture fixture;
    fixture.open(0);
    TMainForm& form = *fixture.form;
    const WindowLookup& ui = fixture.ui;
    // Task X comes first, so the edited task is row 1; the last check shows X is left untouched.
    addTask(form, taskRecord(QStringLiteral("X"), QStringLiteral("00:00:09")));
    const ltvItemData original = taskRecord(QStringLiteral("A"), duration, sourceStart);
    addTask(form, original);
    select(form, QStringLiteral("A"));
    ui.named<ValueListEditor>("vleOutput")->SetValues(kNewFilename, name);
    ui.named<ValueListEditor>("vleOutput")->SetValues(kStartTime, start);
    ui.named<ValueListEditor>("vleOutput")->SetValues(kEndTime, end);

    // Validation reads the grid and writes into the selected task only.
    form.editing().ValidateOutputGrid();

    const ltvItemData task = form.tasks().at(1);
    QCOMPARE((QStringList{task.OutputName, task.OutputExt, task.ClipStart, task.ClipEnd, task.ClipLength}), stored);
    // Fields that describe the source are not changed by validation.
    QCOMPARE((QStringList{task.FileName, task.Duration, task.VideoSize, task.Status, task.SourceStart, task.SourceEnd}),
             (QStringList{original.FileName, original.Duration, original.VideoSize, original.Status,
                          original.SourceStart, original.SourceEnd}));
    // The grid keeps what was typed; the stored values show at the next click.
    QCOMPARE(outputGrid(form), (QStringList{name, start, end}));
    const ltvItemData other = form.tasks().at(0);
    QCOMPARE(other.ClipEnd, QStringLiteral("00:00:09"));
}

void TestTaskEditing::validateWithoutSelectionChangesNothing()
{
    Fixture fixture;
    // One task and none selected, so ValidateOutputGrid ignores what was typed.
    fixture.open(1);
    TMainForm& form = *fixture.form;
    const WindowLookup& ui = fixture.ui;
    ui.named<ValueListEditor>("vleOutput")->SetValues(kNewFilename, QStringLiteral("other.avi"));
    ui.named<ValueListEditor>("vleOutput")->SetValues(kStartTime, QStringLiteral("00:00:02"));
    form.editing().ValidateOutputGrid();
    const ltvItemData task = form.tasks().at(0);
    QCOMPARE(task.OutputName, QStringLiteral("A"));
    QCOMPARE(task.ClipStart, QStringLiteral("00:00:00.0"));
}

void TestTaskEditing::nameOutsideTheFolderIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("stored"); // OutputName, OutputExt

    // kept is the hidden task's name and the extension taskRecord gave it, which a refused name
    // leaves in place.
    const QStringList kept{".clip", ".avi"};
    QTest::addRow("climbing") << "../escape" << true << kept;
    QTest::addRow("climbing with a type") << "../escape.mkv" << true << kept;
    QTest::addRow("into a folder") << "take.2/final" << true << kept;
    QTest::addRow("absolute") << "/tmp/escape.mp4" << true << kept;
    QTest::addRow("Windows separators") << "..\\escape\\x.mp4" << true << kept;
    QTest::addRow("parent alone") << ".." << true << kept;
    QTest::addRow("hidden") << ".other.mp4" << true << kept;
    QTest::addRow("blank") << "   .mp4" << true << kept;
    QTest::addRow("control character") << "two\tparts.mp4" << true << kept;
    // Plain names and inner double dots are accepted and split at the last dot.
    QTest::addRow("plain") << "holiday.mkv" << false << QStringList{"holiday", ".mkv"};
    QTest::addRow("dots inside") << "take..2.mp4" << false << QStringList{"take..2", ".mp4"};
    // The hidden input's own name, as its fresh task has it, stays usable.
    QTest::addRow("the input's own name") << ".clip.mp4" << false << QStringList{".clip", ".mp4"};
}

// A typed name that would put the output in another folder or hide it is
// refused with a message: the task keeps its name, the grid shows it again,
// and the times typed with it still count.
void TestTaskEditing::nameOutsideTheFolderIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QStringList, stored);
    Fixture fixture;
    fixture.open(0);
    TMainForm& form = *fixture.form;
    const WindowLookup& ui = fixture.ui;
    // The input is a hidden file, so the output name of its fresh task itself starts with a dot.
    ltvItemData hidden = taskRecord(QStringLiteral("A"), QStringLiteral("00:01:00"));
    hidden.FileName = QStringLiteral("/videos/.clip.avi");
    hidden.OutputName = QStringLiteral(".clip");
    addTask(form, hidden);
    SelectRow(ui.named<QTreeView>("ltvTask"), 0, true);
    // The grid shows the stored name with the profile's .mp4, not the record's .avi.
    QCOMPARE(ui.named<ValueListEditor>("vleOutput")->Values(kNewFilename), QStringLiteral(".clip.mp4"));
    ui.named<ValueListEditor>("vleOutput")->SetValues(kNewFilename, typed);
    ui.named<ValueListEditor>("vleOutput")->SetValues(kStartTime, QStringLiteral("00:00:10"));

    form.editing().ValidateOutputGrid();

    const ltvItemData task = form.tasks().at(0);
    QCOMPARE((QStringList{task.OutputName, task.OutputExt}), stored);
    // The start time typed with a refused name is still stored.
    QCOMPARE(task.ClipStart, QStringLiteral("00:00:10"));
    if (!refused) {
        QVERIFY(fixture.desktop.messages.isEmpty());
        QCOMPARE(ui.named<ValueListEditor>("vleOutput")->Values(kNewFilename), typed);
        return;
    }
    // On refusal the grid shows the kept name again, and one warning quotes the typed text and
    // names the kept file.
    QCOMPARE(ui.named<ValueListEditor>("vleOutput")->Values(kNewFilename), QStringLiteral(".clip.mp4"));
    QCOMPARE(fixture.desktop.messages.size(), 1);
    const RecordingDesktop::Message& message = fixture.desktop.messages.constFirst();
    QCOMPARE(message.icon, Desktop::Icon::Warning);
    QCOMPARE(message.caption, QStringLiteral("New Filename"));
    QVERIFY2(message.text.startsWith(u'"' + typed + QStringLiteral("\" cannot be the name of an output file.")),
             qPrintable(message.text));
    QVERIFY(message.text.endsWith(QStringLiteral("The task keeps the name \".clip.mp4\".")));
}

void TestTaskEditing::pressWithoutTaskShowsTip()
{
    Fixture fixture;
    fixture.open(1);
    TMainForm& form = *fixture.form;
    const WindowLookup& ui = fixture.ui;
    ValueListEditor* grid = ui.named<ValueListEditor>("vleOutput");
    QWidget* viewport = grid->viewport();

    // With a task shown a press only repaints.
    select(form, QStringLiteral("A"));
    // Fills the grid for A, so the press below hits a shown task.
    form.editing().ShowTaskInOutputGrid();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, cellCentre(grid, kEndTime));
    QVERIFY(fixture.desktop.balloons.isEmpty());

    // Emptying the name shows the tip at the next press although a task is
    // selected, and no editor stays open.
    QLineEdit* editor = openEditor(grid, kNewFilename);
    QVERIFY(editor);
    editor->clear();
    // Return commits the empty name and closes the editor, which QTRY_VERIFY waits for.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!grid->indexWidget(grid->currentIndex()));
    // The task itself keeps converting under the input's name.
    const ltvItemData task = form.tasks().at(0);
    QCOMPARE(task.OutputName, QStringLiteral("A"));
    // With an editor open on End Time, a press on Start Time brings exactly one tip balloon over
    // the grid, moves the current row to Start Time and leaves no editor open.
    QVERIFY(openEditor(grid, kEndTime));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, cellCentre(grid, kStartTime));

    QCOMPARE(fixture.desktop.balloons.size(), 1);
    const RecordingDesktop::Balloon& balloon = fixture.desktop.balloons.constFirst();
    QVERIFY(balloon.tool == grid || grid->isAncestorOf(balloon.tool));
    QCOMPARE(balloon.icon, 1);
    QCOMPARE(balloon.title, QStringLiteral("Tip:"));
    QCOMPARE(balloon.text, QStringLiteral("Please select a file in Task List."));
    QCOMPARE(grid->currentRow(), grid->FindRow(kStartTime));
    QTRY_VERIFY(!grid->indexWidget(grid->currentIndex()));
}

void TestTaskEditing::popupEnablesItems_data()
{
    QTest::addColumn<int>("tasks");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("selectionItems"); // Open, Remove
    QTest::addColumn<bool>("clear");

    QTest::addRow("empty list") << 0 << "" << false << false;
    QTest::addRow("nothing selected") << 3 << "" << false << true;
    QTest::addRow("one selected") << 3 << "B" << true << true;
}

void TestTaskEditing::popupEnablesItems()
{
    QFETCH(int, tasks);
    QFETCH(QString, selected);
    QFETCH(bool, selectionItems);
    QFETCH(bool, clear);
    Fixture fixture;
    fixture.open(tasks);
    TMainForm& form = *fixture.form;
    const WindowLookup& ui = fixture.ui;
    select(form, selected);
    // Each item starts in the state opposite to what is expected, so the checks show PopupMenu set
    // them; Add File and Add Directory start disabled whenever a selection is expected.
    for (QAction* item : {ui.named<QAction>("actOpen"), ui.named<QAction>("actAddFile"), ui.named<QAction>("actAddDir"),
                          ui.named<QAction>("actRemove"), ui.named<QAction>("actClear")})
        item->setEnabled(!selectionItems);

    // The items show their states while the menu is open.
    form.editing().PopupMenu(QPoint(10, 10));
    const bool open = ui.named<QAction>("actOpen")->isEnabled();
    const bool remove = ui.named<QAction>("actRemove")->isEnabled();
    const bool clearing = ui.named<QAction>("actClear")->isEnabled();
    const bool addFile = ui.named<QAction>("actAddFile")->isEnabled();
    const bool addDir = ui.named<QAction>("actAddDir")->isEnabled();
    // Closes the menu so it does not stay open after the test.
    ui.named<QMenu>("ppmTask")->hide();

    // Open and Remove need a selection, Clear needs a non-empty list, and the add items are
    // enabled in every row.
    QCOMPARE(open, selectionItems);
    QCOMPARE(remove, selectionItems);
    QCOMPARE(clearing, clear);
    QVERIFY(addFile);
    QVERIFY(addDir);
}

void TestTaskEditing::resizeSpreadsWidthChange_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QList<int>>("growth");
    QTest::addRow("100 wider") << 100 << QList<int>{49, 17, 15, 19};
    QTest::addRow("ties to even") << 50 << QList<int>{24, 8, 8, 10};
    QTest::addRow("narrower") << -26 << QList<int>{-13, -4, -4, -5};
}

void TestTaskEditing::resizeSpreadsWidthChange()
{
    QFETCH(int, change);
    QFETCH(QList<int>, growth);
    Fixture fixture;
    fixture.open(0);
    QTreeView* list = fixture.ui.named<QTreeView>("ltvTask");
    // The tag property holds the list's width and must follow each resize.
    QCOMPARE(list->property("tag").toInt(), list->width());
    QList<int> before;
    for (int column = 0; column < 4; ++column)
        before << list->columnWidth(column);

    // Each row's expected growths add up to the change, 49+17+15+19 = 100 and -13-4-4-5 = -26, so
    // the whole width change lands in the four columns.
    list->resize(list->width() + change, list->height());

    QCOMPARE(list->property("tag").toInt(), list->width());
    for (int column = 0; column < 4; ++column)
        QCOMPARE(list->columnWidth(column) - before.at(column), growth.at(column));
}

void TestTaskEditing::editedTaskConverts()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    // The adapter and the shipped profiles are needed for a real conversion and supply the MP4
    // profile picked below.
    QVERIFY(dir.installAdapter());
    dir.copyShippedProfiles();
    const QString clip = dir.path() + QStringLiteral("clip.avi");
    // A 4-second source, which the clip from 1 s to 3 s cuts to 2 s.
    QVERIFY(TestMedia::MakeClip(clip, 4.0));
    const QString outputFolder = dir.path() + QStringLiteral("out/");
    QVERIFY(QDir().mkpath(outputFolder));

    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ui.named<QComboBox>("cmbProfile")
        ->setCurrentIndex(ui.named<QComboBox>("cmbProfile")->findText(QStringLiteral("MP4 Video (H.264 + AAC)")));
    // The change handler is called directly after setting the index, and the profile's .mp4 is
    // checked before any task is added.
    form.cmbProfileChange();
    QCOMPARE(form.profileExt(), QStringLiteral(".mp4"));
    ui.named<QLineEdit>("edtOutputdir")->setText(outputFolder);
    // Adding runs through the add queue, so the row is awaited for up to 20 s.
    AddTaskFile(form.addQueue(), clip);
    QTRY_COMPARE_WITH_TIMEOUT(ListRows(ui.named<QTreeView>("ltvTask")), 1, 20000);
    form.SetListCommandsEnabled(true);
    // A click on the row fills the output grid with the input's name and the profile extension.
    QTest::mouseClick(ui.named<QTreeView>("ltvTask")->viewport(), Qt::LeftButton, Qt::NoModifier,
                      RowRect(ui.named<QTreeView>("ltvTask"), 0).center());
    QCOMPARE(ui.named<ValueListEditor>("vleOutput")->Values(kNewFilename), QStringLiteral("clip.mp4"));

    // Type each value into its cell and leave it with Enter; a name that
    // climbs out of the output folder first, which is refused.
    ValueListEditor* grid = ui.named<ValueListEditor>("vleOutput");
    const QList<QPair<QString, QString>> edits{{kNewFilename, QStringLiteral("../escape.mkv")},
                                               {kStartTime, QStringLiteral("00:00:01")},
                                               {kEndTime, QStringLiteral("00:00:03")},
                                               {kNewFilename, QStringLiteral("trimmed.mkv")}};
    for (const auto& [key, text] : edits) {
        QLineEdit* editor = openEditor(grid, key);
        QVERIFY2(editor, qPrintable(key));
        // selectAll makes the typed text replace the cell's old value instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Each edit must be committed and its editor closed before the next cell is opened.
        QTRY_VERIFY(!grid->indexWidget(grid->currentIndex()));
    }
    // Only the climbing name was refused; the later name and both times were stored, giving a
    // length of 3 - 1 = 2 s.
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].caption, QStringLiteral("New Filename"));
    const ltvItemData task = form.tasks().at(0);
    QCOMPARE((QStringList{task.OutputName, task.OutputExt, task.ClipStart, task.ClipEnd, task.ClipLength}),
             (QStringList{QStringLiteral("trimmed"), QStringLiteral(".mkv"), QStringLiteral("00:00:01"),
                          QStringLiteral("00:00:03"), QStringLiteral("00:00:02")}));

    QVERIFY(ui.named<QAction>("actStart")->isEnabled());
    ui.named<QAction>("actStart")->trigger();
    // Column 3 of the list shows the task status; the conversion gets up to 60 s to reach
    // Complete.
    QTRY_COMPARE_WITH_TIMEOUT(CellText(ui.named<QTreeView>("ltvTask"), 0, 3), QStringLiteral("Complete"), 60000);

    // The name as typed, with the extension of the profile that converts it.
    const QString output = outputFolder + QStringLiteral("trimmed.mp4");
    // On failure the message lists the files that were written instead.
    QVERIFY2(QFileInfo::exists(output), qPrintable(QDir(outputFolder).entryList(QDir::Files).join(u',')));
    // The output lasts about 2 s, within 0.3 s, so the clip times were applied.
    QVERIFY(qAbs(TestMedia::ProbeDuration(output) - 2.0) < 0.3);
    // The output folder holds just this file, hidden files included.
    QCOMPARE(QDir(outputFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("trimmed.mp4")});
    // Nothing was written one level up under the refused name with the profile extension.
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("escape.mp4")));
}

// Runs all private slots under one application object, each data-driven test once per data row.
QTEST_MAIN(TestTaskEditing)
#include "tst_taskediting.moc"
