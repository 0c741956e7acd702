// Adding media to the task list: the command line, Add File, Add Dir and
// drops, and the probe that fills each new row.
#include "ProgramDir.h"
#include "RecordingDesktop.h"
#include "TaskListRows.h"
#include "TestMedia.h"

#include "WindowLookup.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TaskQueue.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAddQueue.h"
#include "gui/window/TaskAdding.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Answers every probe with the same report and notes each file it was asked about.
const QByteArray FakeReport =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$2\" >> \"$0.log\"\n"
    "printf \"Input #0, avi, from '%s':\\n  Duration: 00:00:07.00, start: 0.000000, bitrate: 1 kb/s\\n"
    "    Stream #0:0: Video: mpeg4, yuv420p, 640x480, 25 fps\\n"
    "At least one output file must be specified\\n\" \"$2\"\n";

// The same report, one line at a time with pauses, so it arrives in several reads.
const QByteArray FakeReportInPieces =
    "#!/bin/sh\n"
    "printf \"Input #0, avi, from '%s':\\n\" \"$2\"; sleep 0.2\n"
    "printf '  Duration: 00:00:07.00, start: 0.000000, bitrate: 1 kb/s\\n'; sleep 0.2\n"
    "printf '    Stream #0:0: Video: mpeg4, yuv420p, 640x480, 25 fps\\n'; sleep 0.2\n"
    "printf 'At least one output file must be specified\\n'\n";

// Expected text of the two zero-time sub-items of a row and of the probe's source start; it has
// one decimal place, where probed durations carry two.
const QString ZeroTime = QStringLiteral("00:00:00.0");

// Files are probed away from the window's turn and enter the list when
// their probes end: the test waits for the last one.
#define WAIT_FOR_ADDING(form) QTRY_COMPARE_WITH_TIMEOUT(form.addQueue().pending(), qsizetype(0), 20000)

// Reads column 0 of each row of the tree view, so it checks what the window shows rather than the
// task queue behind it.
QStringList Captions(const TMainForm& form)
{
    const WindowLookup ui(form);
    QStringList captions;
    for (int row = 0; row < ListRows(ui.named<QTreeView>("ltvTask")); ++row)
        captions << CellText(ui.named<QTreeView>("ltvTask"), row, 0);
    return captions;
}

// Caption, then sub-items 0 to 9.
QStringList RowTexts(const TMainForm& form, int row)
{
    QStringList texts;
    // Index -1 asks TaskField for the caption, so the list holds one entry more than
    // TaskSubItemCount; texts come from form.tasks(), not from the view.
    for (int index = -1; index < TaskSubItemCount; ++index)
        texts << TaskField(form.tasks().at(row), index);
    return texts;
}

// Move Up, Move Down, Remove, Clear and Start: true when all five are
// enabled, false when all five are disabled; a mixture fails the test.
bool ListCommandsEnabled(const TMainForm& form)
{
    const WindowLookup ui(form);
    // Move Up is the reference that the other four are compared against.
    const bool up = ui.named<QAction>("actMoveUp")->isEnabled();
    for (const QAction* command : {ui.named<QAction>("actMoveDown"), ui.named<QAction>("actRemove"),
                                   ui.named<QAction>("actClear"), ui.named<QAction>("actStart")}) {
        if (command->isEnabled() != up) {
            qWarning() << command->objectName() << "differs from tbtnUp";
            return !up;
        }
    }
    return up;
}

int SelectedRow(const TMainForm& form)
{
    const WindowLookup ui(form);
    const QModelIndexList selected = ui.named<QTreeView>("ltvTask")->selectionModel()->selectedRows();
    // Returns -1 for no selection and -2 for more than one selected row, so neither can be
    // mistaken for a real row number.
    if (selected.size() != 1)
        return selected.isEmpty() ? -1 : -2;
    return selected.first().row();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first so nested names such as "specials/a.avi" can be written in one
    // call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // An empty buffer gives an empty file and still succeeds, since writing zero bytes returns
    // zero.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// ffmpeg's duration text for a length in seconds: hundredths, rounded.
QString DurationText(double seconds)
{
    // The width of five, padded with zeros, keeps two integer digits: 1.0 gives "00:00:01.00" and
    // 7 gives "00:00:07.00"; minutes and hours are fixed at zero, so only lengths under a minute
    // come out right.
    return QStringLiteral("00:00:") + QString::asprintf("%05.2f", seconds);
}

} // namespace

// Each test builds its own window over a fresh ProgramDir and RecordingDesktop, while the media
// made once in initTestCase is shared by all of them.
class TestAddMedia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void commandLineQueuesFilesAndFolders();
    void listFileNamesThePaths_data();
    void listFileNamesThePaths();
    void duplicateIsTheExactPath();
    void addFileOrderAndSelection_data();
    void addFileOrderAndSelection();
    void addDirectory_data();
    void addDirectory();
    void drop_data();
    void drop();
    void dropRefusedWhileListDisabled();
    void dropSkipsOverlongPath();
    void oddPathProbes_data();
    void oddPathProbes();
    void reportInPiecesIsParsedWhole();
    void silentEncoderIsCutOff_data();
    void silentEncoderIsCutOff();
    void encoderThatCannotStartLeavesRowEmpty_data();
    void encoderThatCannotStartLeavesRowEmpty();

private:
    // A folder of media under m_media, holding copies of `clip` (empty
    // files when `clip` is empty). Its accepted rows are `FolderRows`.
    QString plantFolder(const QString& name, const QString& clip = QString()) const;
    QStringList folderRows(const QString& folder) const;
    QString media(const QString& relative) const { return m_media.path() + u'/' + relative; }

    // Holds every planted file and folder; it is removed together with the test object.
    QTemporaryDir m_media;
    // A real clip, used where the adapter encoder probes actual media.
    QString m_clip;
    // The clip's length in the form a probed row shows it.
    QString m_clipLength;
};

void TestAddMedia::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_clip = media(QStringLiteral("one.avi"));
    // The length is measured afterwards rather than taken as 1.0, so the expected text matches
    // what the encoder reports for this clip.
    QVERIFY(TestMedia::MakeClip(m_clip, 1.0));
    const double seconds = TestMedia::ProbeDuration(m_clip);
    QVERIFY(seconds > 0);
    m_clipLength = DurationText(seconds);

    // Plain files for the routes where the fake encoder answers.
    for (const char* name : {"d.AVI", "e.mkv", "notes.txt", "z.avi"})
        QVERIFY(WriteFile(media(QString::fromLatin1(name)), QByteArray()));
    // Empty files are enough for the tests where the fake encoder answers, since it never reads
    // its input.
    plantFolder(QStringLiteral("folder"));

    // A folder with a pipe, a link to a pipe elsewhere and a link to a
    // device among its videos.
    QVERIFY(WriteFile(media(QStringLiteral("specials/a.avi")), QByteArray()));
    // mkfifo returns 0 on success; opening a pipe for reading blocks until a writer appears, which
    // is what the drop tests guard against.
    QCOMPARE(::mkfifo(QFile::encodeName(media(QStringLiteral("specials/pipe.avi"))).constData(), 0600), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(media(QStringLiteral("elsewhere-pipe"))).constData(), 0600), 0);
    // This link points at a pipe outside the folder, so a listing of the folder sees only a link.
    QVERIFY(QFile::link(media(QStringLiteral("elsewhere-pipe")), media(QStringLiteral("specials/stuck.avi"))));
    // This link to a device gives endless data rather than a regular file.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), media(QStringLiteral("specials/zero.avi"))));
}

QString TestAddMedia::plantFolder(const QString& name, const QString& clip) const
{
    const QString folder = media(name);
    // The set mixes what the window should take (a, b.MPG, D) with what it should not: an .mkv, a
    // hidden file, a text file, a file one level down, and a folder named like a video.
    for (const char* file :
         {"a.avi", "b.MPG", "c.mkv", "D.avi", ".hidden.avi", "notes.txt", "sub/e.avi", "folder.avi/f.avi"}) {
        const QString path = folder + u'/' + QString::fromLatin1(file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // With no clip, empty files are written; QFile::copy fails when the target exists, but
        // each name here is new.
        if (clip.isEmpty())
            WriteFile(path, QByteArray());
        else
            QFile::copy(clip, path);
    }
    return folder;
}

QStringList TestAddMedia::folderRows(const QString& folder) const
{
    // Lists the rows the tests expect from a planted folder, in the order they expect them: a, b,
    // D, so capitals do not sort first.
    return {folder + QStringLiteral("/a.avi"), folder + QStringLiteral("/b.MPG"), folder + QStringLiteral("/D.avi")};
}

void TestAddMedia::commandLineQueuesFilesAndFolders()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    // The adapter is the real encoder, so the rows below carry true probe values.
    QVERIFY(dir.installAdapter());
    const QString folder = plantFolder(QStringLiteral("clips"), m_clip);

    // The text file among the arguments is expected to be skipped and the folder expanded in
    // place.
    TMainForm form(dir.programFile(), {m_clip, media(QStringLiteral("notes.txt")), folder});
    const WindowLookup ui(form);
    WAIT_FOR_ADDING(form);

    const QStringList expected = QStringList{m_clip} + folderRows(folder);
    QCOMPARE(Captions(form), expected);
    for (int row = 0; row < expected.size(); ++row) {
        const QString& path = expected.at(row);
        // completeBaseName strips only the last suffix: "a.avi" gives "a".
        const QString outputName = QFileInfo(path).completeBaseName();
        // Caption, duration, size, "OK", output name, extension, then the start, length and end
        // columns; the size text keeps its leading blank.
        QCOMPARE(RowTexts(form, row),
                 (QStringList{path, m_clipLength, QStringLiteral(" 320x240"), QStringLiteral("OK"), outputName,
                              form.profileExt(), ZeroTime, m_clipLength, m_clipLength, ZeroTime, m_clipLength}));
    }
    QVERIFY(ui.named<QFrame>("panbg")->isHidden());
    QVERIFY(ListCommandsEnabled(form));
    // Rows added from the command line leave the list without a selection.
    QCOMPARE(SelectedRow(form), -1);
    // lastProbe keeps the values of the most recent probe, here the final folder file.
    QCOMPARE(form.addQueue().lastProbe().duration, m_clipLength);
    QCOMPARE(form.addQueue().lastProbe().sourceEnd, m_clipLength);

    // A task takes the extension of the profile loaded when it is added.
    form.setProfileExt(QStringLiteral(".mkv"));
    const QString later = media(QStringLiteral("later.mpeg"));
    QVERIFY(QFile::copy(m_clip, later));
    DropPaths(form.addQueue(), {later});
    QTRY_COMPARE(ListRows(ui.named<QTreeView>("ltvTask")), expected.size() + 1);
    // Entries 4 and 5 are the output name and extension: "later.mpeg" gives "later".
    QCOMPARE(RowTexts(form, expected.size()).mid(4, 2), (QStringList{QStringLiteral("later"), QStringLiteral(".mkv")}));
    QCOMPARE(RowTexts(form, expected.size()).at(1), m_clipLength);
    // Nothing was shown to the user as a message along the way.
    QVERIFY(desktop.messages.isEmpty());
}

void TestAddMedia::listFileNamesThePaths_data()
{
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QByteArray>("content"); // "ROOT" stands for the media folder; null: no list file
    QTest::addColumn<QStringList>("expected");

    const QString root = m_media.path() + u'/';
    // Expected: blank lines, missing files, an .mkv and a text file are dropped, the folder is
    // expanded, and the z.avi argument after the list is not queued.
    QTest::addRow("capitals, CR LF, second argument ignored")
        << QStringLiteral("LIST.TMP")
        << QByteArray("ROOT/d.AVI\r\nROOT/folder\r\n\r\nROOT/e.mkv\r\nROOT/nothing.avi\r\nROOT/notes.txt\r\n")
        << QStringList{root + QStringLiteral("d.AVI")} + folderRows(root + QStringLiteral("folder"));
    // The rows keep the list's order rather than sorting it, and a last line without a break is
    // still read.
    QTest::addRow("LF, last line unterminated")
        << QStringLiteral("list.tmp") << QByteArray("ROOT/z.avi\nROOT/d.AVI")
        << QStringList{root + QStringLiteral("z.avi"), root + QStringLiteral("d.AVI")};
    // A named list that does not exist yields an empty task list, even though z.avi follows it.
    QTest::addRow("missing list") << QStringLiteral("missing.tmp") << QByteArray() << QStringList();
    QTest::addRow("folder in place of the list")
        << QStringLiteral("folder.tmp") << QByteArray("folder") << QStringList();
}

void TestAddMedia::listFileNamesThePaths()
{
    QFETCH(QString, listName);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.installFakeEncoder(FakeReport);

    QTemporaryDir lists;
    const QString listFile = lists.path() + u'/' + listName;
    // "folder" marks a directory made in place of the list, while a null array means no file at
    // all; an empty but non-null array would still write an empty file.
    if (content == "folder")
        QVERIFY(QDir().mkdir(listFile));
    else if (!content.isNull())
        QVERIFY(WriteFile(listFile, QByteArray(content).replace("ROOT", m_media.path().toUtf8())));

    // The second argument is a file the list does not name; it must not be queued.
    TMainForm form(dir.programFile(), {listFile, media(QStringLiteral("z.avi"))});
    const WindowLookup ui(form);
    WAIT_FOR_ADDING(form);
    QCOMPARE(Captions(form), expected);
    // Both the list commands and the hidden panel follow whether any row was added.
    QCOMPARE(ListCommandsEnabled(form), !expected.isEmpty());
    QCOMPARE(ui.named<QFrame>("panbg")->isHidden(), !expected.isEmpty());
}

void TestAddMedia::duplicateIsTheExactPath()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    // The fake encoder appends each probed path to "$0.log", named after the script itself, so the
    // log counts the probes.
    dir.installFakeEncoder(FakeReport);
    TMainForm form(dir.programFile());

    const QString path = media(QStringLiteral("z.avi"));
    AddTaskFile(form.addQueue(), path);
    // The second add comes while the first probe may still be running; it must be refused all the
    // same.
    AddTaskFile(form.addQueue(), path);
    WAIT_FOR_ADDING(form);
    AddTaskFile(form.addQueue(), path);
    WAIT_FOR_ADDING(form);
    QCOMPARE(Captions(form), QStringList{path});
    // A single line in the log means the two later adds of the same path were never probed.
    QCOMPARE(dir.read(QStringLiteral("wmaspi.dll.log")), path.toUtf8() + '\n');

    // The path differs only in case, so it counts as a different task and is probed again.
    const QString otherCase = media(QStringLiteral("Z.AVI"));
    AddTaskFile(form.addQueue(), otherCase);
    WAIT_FOR_ADDING(form);
    QCOMPARE(Captions(form), (QStringList{path, otherCase}));
    // These values come from the fake report: seven seconds and 640x480, with "Z" as the output
    // name.
    QCOMPARE(RowTexts(form, 1).mid(1, 4), (QStringList{QStringLiteral("00:00:07.00"), QStringLiteral(" 640x480"),
                                                       QStringLiteral("OK"), QStringLiteral("Z")}));
    QCOMPARE(dir.read(QStringLiteral("wmaspi.dll.log")), (path + u'\n' + otherCase + u'\n').toUtf8());
}

void TestAddMedia::addFileOrderAndSelection_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("chosen"); // empty: the dialog is cancelled
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("selected");

    // With three files, b and c are listed before a, and no row is selected.
    QTest::addRow("three files, the first goes in last")
        << QStringList() << QStringList{"a.avi", "b.avi", "c.avi"} << QStringList{"b.avi", "c.avi", "a.avi"} << -1;
    QTest::addRow("the first file is selected") << QStringList() << QStringList{"a.avi"} << QStringList{"a.avi"} << 0;
    QTest::addRow("any type passes") << QStringList() << QStringList{"e.mkv"} << QStringList{"e.mkv"} << 0;
    QTest::addRow("a second file selects nothing")
        << QStringList{"a.avi"} << QStringList{"b.avi"} << QStringList{"a.avi", "b.avi"} << -1;
    // Cancelling with one row already in the list still selects that row.
    QTest::addRow("cancelled with one row still selects it")
        << QStringList{"a.avi"} << QStringList() << QStringList{"a.avi"} << 0;
    QTest::addRow("cancelled on an empty list") << QStringList() << QStringList() << QStringList() << -1;
}

void TestAddMedia::addFileOrderAndSelection()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, expected);
    QFETCH(int, selected);
    // The names are taken by value, so the caller's data row is left as it was.
    const auto inMedia = [this](QStringList names) {
        for (QString& name : names)
            name = media(name);
        return names;
    };
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.installFakeEncoder(FakeReport);
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    // The window must be active before focus can be checked.
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    for (const QString& path : inMedia(before))
        AddTaskFile(form.addQueue(), path);
    WAIT_FOR_ADDING(form);
    // Focus is moved away so the later check proves the add moved it back to the list.
    ui.named<QLineEdit>("edtOutputdir")->setFocus();

    // An empty answer means the dialog is cancelled.
    desktop.nextOpenFiles << inMedia(chosen);
    ui.named<QAction>("actAddFile")->trigger();
    WAIT_FOR_ADDING(form);

    // The dialog must be opened once, with the filter the form builds.
    QCOMPARE(desktop.openFilters, QStringList{ToQtNameFilter(form.openDialogFilter())});
    QCOMPARE(Captions(form), inMedia(expected));
    QCOMPARE(SelectedRow(form), selected);
    QTRY_VERIFY(ui.named<QTreeView>("ltvTask")->hasFocus());
    QCOMPARE(ListCommandsEnabled(form), !expected.isEmpty());
}

void TestAddMedia::addDirectory_data()
{
    QTest::addColumn<QString>("chosen"); // empty: the dialog is cancelled
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("folder") << QStringLiteral("folder") << folderRows(media(QStringLiteral("folder")));
    QTest::addRow("cancelled") << QString() << QStringList();
}

void TestAddMedia::addDirectory()
{
    QFETCH(QString, chosen);
    QFETCH(QStringList, expected);
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.installFakeEncoder(FakeReport);
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ui.named<QLineEdit>("edtOutputdir")->setFocus();

    // No folder is queued, so the dialog is cancelled.
    if (!chosen.isEmpty())
        desktop.nextFolders << media(chosen);
    ui.named<QAction>("actAddDir")->trigger();

    QCOMPARE(desktop.folderTitles, QStringList{QStringLiteral("Add a directory to the Task List")});
    // Folder contents are added while the events run, hence the polling compare.
    QTRY_COMPARE(Captions(form), expected);
    QCOMPARE(SelectedRow(form), -1);
    QTRY_VERIFY(ui.named<QTreeView>("ltvTask")->hasFocus());
    QCOMPARE(ListCommandsEnabled(form), !expected.isEmpty());
}

void TestAddMedia::drop_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("expected");

    const QString folder = media(QStringLiteral("folder"));
    // Files in the sub folder and in folder.avi are not taken.
    QTest::addRow("folder: its own accepted files only") << QStringList{folder} << folderRows(folder);
    // A folder named like a video is expanded like any other folder.
    QTest::addRow("folder named like a video") << QStringList{folder + QStringLiteral("/folder.avi")}
                                               << QStringList{folder + QStringLiteral("/folder.avi/f.avi")};
    // An .mkv is skipped on a drop, although Add File accepts it.
    QTest::addRow("extension in capitals; other types skipped")
        << QStringList{media(QStringLiteral("e.mkv")), media(QStringLiteral("d.AVI")),
                       media(QStringLiteral("notes.txt"))}
        << QStringList{media(QStringLiteral("d.AVI"))};
    // A dropped folder's rows sit between the files dropped around it.
    QTest::addRow("in the order dropped")
        << QStringList{media(QStringLiteral("z.avi")), folder, media(QStringLiteral("d.AVI"))}
        << QStringList{media(QStringLiteral("z.avi"))} + folderRows(folder) +
               QStringList{media(QStringLiteral("d.AVI"))};
    QTest::addRow("nothing accepted") << QStringList{media(QStringLiteral("e.mkv"))} << QStringList();
    // A pipe would keep its probe, and later the batch, waiting for ever.
    const QString specials = media(QStringLiteral("specials"));
    // Only the plain file survives; the pipe, the link to a pipe and the link to a device are left
    // out.
    QTest::addRow("pipes and devices in a folder are passed over")
        << QStringList{specials} << QStringList{specials + QStringLiteral("/a.avi")};
    QTest::addRow("pipes and devices dropped themselves are passed over")
        << QStringList{specials + QStringLiteral("/pipe.avi"), specials + QStringLiteral("/stuck.avi"),
                       specials + QStringLiteral("/zero.avi"), specials + QStringLiteral("/a.avi")}
        << QStringList{specials + QStringLiteral("/a.avi")};
}

void TestAddMedia::drop()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, expected);
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.installFakeEncoder(FakeReport);
    TMainForm form(dir.programFile());

    // Drops start no selection and may add later, so the compare below polls.
    DropPaths(form.addQueue(), dropped);
    QTRY_COMPARE(Captions(form), expected);
    QCOMPARE(SelectedRow(form), -1);
    QCOMPARE(ListCommandsEnabled(form), !expected.isEmpty());
}

void TestAddMedia::dropRefusedWhileListDisabled()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.installFakeEncoder(FakeReport);
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);

    ui.named<QTreeView>("ltvTask")->setEnabled(false);
    // The list is disabled, so both the file and the folder must be refused outright.
    DropPaths(form.addQueue(), {media(QStringLiteral("z.avi")), media(QStringLiteral("folder"))});
    QCOMPARE(Captions(form), QStringList());
    QVERIFY(!ui.named<QFrame>("panbg")->isHidden());
    QVERIFY(!ListCommandsEnabled(form));
    // An empty log shows that no probe was even started.
    QVERIFY(dir.read(QStringLiteral("wmaspi.dll.log")).isEmpty());

    // Once the list is enabled again, the same drop is accepted.
    ui.named<QTreeView>("ltvTask")->setEnabled(true);
    DropPaths(form.addQueue(), {media(QStringLiteral("z.avi"))});
    QTRY_COMPARE(Captions(form), QStringList{media(QStringLiteral("z.avi"))});
}

void TestAddMedia::dropSkipsOverlongPath()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.installFakeEncoder(FakeReport);
    TMainForm form(dir.programFile());

    // `longest` is exactly 253 characters; `overlong` begins with it, so a
    // path cut to 253 characters would queue the wrong file.
    const QString prefix = m_media.path() + QStringLiteral("/long-");
    // The count of x makes prefix, x's and ".avi" exactly 253 characters: with a 30-character
    // prefix, 219 x's are added.
    const QString longest = prefix + QString(253 - prefix.size() - 4, u'x') + QStringLiteral(".avi");
    // Ten more characters make 263, over the length the window accepts.
    const QString overlong = longest + QStringLiteral("-part2.avi");
    QCOMPARE(longest.size(), 253);
    QVERIFY(WriteFile(longest, QByteArray()));
    QVERIFY(WriteFile(overlong, QByteArray()));

    DropPaths(form.addQueue(), {overlong});
    QCOMPARE(Captions(form), QStringList());
    DropPaths(form.addQueue(), {longest});
    QTRY_COMPARE(Captions(form), QStringList{longest});
}

void TestAddMedia::oddPathProbes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("blank and double quote") << QStringLiteral("my \"best\" clip.avi");
    QTest::addRow("encoder words in the name") << QStringLiteral("Duration: 00:09:09.00, Video: x, y, 9x9, z.avi");
    QTest::addRow("shell characters and letters beyond ASCII") << QStringLiteral("$HOME; `id` Äöü.avi");
}

void TestAddMedia::oddPathProbes()
{
    QFETCH(QString, name);
    RecordingDesktop desktop;
    ProgramDir dir;
    // The real encoder sees the name, so it has to reach the encoder intact and its echo must not
    // confuse the parser.
    QVERIFY(dir.installAdapter());
    TMainForm form(dir.programFile());
    QTemporaryDir folder;
    const QString path = folder.path() + u'/' + name;
    QVERIFY(QFile::copy(m_clip, path));

    AddTaskFile(form.addQueue(), path);
    WAIT_FOR_ADDING(form);
    // Even the name with "Duration:" in it must give the clip's own length, because the report
    // quotes the path in its "from" line.
    QCOMPARE(RowTexts(form, 0).mid(0, 5), (QStringList{path, m_clipLength, QStringLiteral(" 320x240"),
                                                       QStringLiteral("OK"), QFileInfo(name).completeBaseName()}));
}

void TestAddMedia::reportInPiecesIsParsedWhole()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    // The report comes in four parts about 0.2 seconds apart, so a parse of the first read alone
    // would miss the duration and the size.
    dir.installFakeEncoder(FakeReportInPieces);
    TMainForm form(dir.programFile());

    AddTaskFile(form.addQueue(), media(QStringLiteral("z.avi")));
    WAIT_FOR_ADDING(form);
    QCOMPARE(RowTexts(form, 0).mid(1, 2), (QStringList{QStringLiteral("00:00:07.00"), QStringLiteral(" 640x480")}));
}

void TestAddMedia::silentEncoderIsCutOff_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("size");
    // Both scripts sleep far longer than the five-second wait below, so a row appears only if the
    // probe is cut off.
    QTest::addRow("silent from the start") << QByteArray("#!/bin/sh\nexec sleep 41.5\n") << QString() << QString();
    QTest::addRow("silent after its report") << QByteArray(FakeReport).append("exec sleep 41.5\n")
                                             << QStringLiteral("00:00:07.00") << QStringLiteral(" 640x480");
}

void TestAddMedia::silentEncoderIsCutOff()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, duration);
    QFETCH(QString, size);
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.installFakeEncoder(script);
    TMainForm form(dir.programFile());
    // Stale values are planted so the checks show each field was overwritten, even with empty text
    // when nothing was reported.
    form.addQueue().lastProbe().duration = form.addQueue().lastProbe().videoSize =
        form.addQueue().lastProbe().sourceEnd = QStringLiteral("stale");
    // With a 300 ms silence limit, the cut-off comes well inside the timeout.
    form.addQueue().probes().setSilenceLimitMs(300);

    AddTaskFile(form.addQueue(), media(QStringLiteral("z.avi")));
    QTRY_COMPARE_WITH_TIMEOUT(form.tasks().count(), 1, 5000);
    QCOMPARE(RowTexts(form, 0).mid(1, 2), (QStringList{duration, size}));
    QCOMPARE(form.addQueue().lastProbe().duration, duration);
    QCOMPARE(form.addQueue().lastProbe().videoSize, size);
    // The source start is zero whether or not the report arrived.
    QCOMPARE(form.addQueue().lastProbe().sourceStart, ZeroTime);
    QCOMPARE(form.addQueue().lastProbe().sourceEnd, duration);
}

void TestAddMedia::encoderThatCannotStartLeavesRowEmpty_data()
{
    QTest::addColumn<bool>("remove");
    QTest::addRow("missing") << true;
    QTest::addRow("not executable") << false;
}

void TestAddMedia::encoderThatCannotStartLeavesRowEmpty()
{
    QFETCH(bool, remove);
    RecordingDesktop desktop;
    ProgramDir dir;
    QVERIFY(dir.installAdapter());
    TMainForm form(dir.programFile());
    // A first add with a working encoder shows that the row values come from the probe.
    AddTaskFile(form.addQueue(), m_clip);
    WAIT_FOR_ADDING(form);
    QCOMPARE(RowTexts(form, 0).at(1), m_clipLength);

    if (remove)
        QVERIFY(QFile::remove(dir.encoderPath()));
    else
        QVERIFY(QFile(dir.encoderPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    const QString next = media(QStringLiteral("next.avi"));
    QFile::copy(m_clip, next);
    AddTaskFile(form.addQueue(), next);
    WAIT_FOR_ADDING(form);

    // When the encoder cannot run, the row is still added: duration, size and source end stay
    // empty, while "OK", the name, the extension and the zero times are filled.
    QCOMPARE(RowTexts(form, 1), (QStringList{next, QString(), QString(), QStringLiteral("OK"), QStringLiteral("next"),
                                             form.profileExt(), ZeroTime, QString(), QString(), ZeroTime, QString()}));
    // A failed start is not reported to the user in a message box.
    QVERIFY(desktop.messages.isEmpty());
}

QTEST_MAIN(TestAddMedia)
#include "tst_addmedia.moc"
