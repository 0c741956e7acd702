// The main window's side of the kept queue and of pausing: the list saved
// on closing and restored before the command line's files, a damaged queue
// file told once, and the Pause command during a batch.
#include "ProcessGroup.h"
#include "WindowFixture.h"

#include "core/tasks/QueueFile.h"
#include "core/tasks/TaskQueue.h"
#include "gui/widgets/PictureButton.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAddQueue.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Signal 0 sends nothing; kill only checks that a process with that id exists and may be
// signalled. The id is checked to be above zero first, because kill with 0 or a negative id
// addresses a whole process group, and 0 would then answer for the test's own group.
bool ProcessExists(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

} // namespace

// Each test builds its own WindowFixture, so no window, folder or queue file is shared between
// tests.
class TestQueueWindow : public QObject
{
    Q_OBJECT

private slots:
    void queueComesBackBeforeTheCommandLine();
    void damagedQueueIsToldOnce();
    void climbingOutputNameIsDamage();
    void unplacedTasksAreTold();
    void relativeCommandLineIsMadeAbsolute();
    void waitingFilesComeBack();
    void pauseCommand();
    void closingWhilePausedStops();
};

// A queue saved on closing returns ahead of the new command line. Its missing input is dropped, an
// interrupted task comes back as Stop, and a command line file that is already listed is not added
// twice.
void TestQueueWindow::queueComesBackBeforeTheCommandLine()
{
    WindowFixture w;
    QVERIFY(w.installArgsEncoder());
    const QString first = w.dir.write(QStringLiteral("first.avi"), "x");
    const QString second = w.dir.write(QStringLiteral("second.avi"), "x");
    const QString gone = w.dir.write(QStringLiteral("gone.avi"), "x");
    const QString later = w.dir.write(QStringLiteral("later.avi"), "x");
    w.open();
    w.addTask(first);
    w.addTask(gone);
    w.addTask(second);
    // As a batch that the window's end interrupted leaves its task.
    w.form->tasks().setStatus(2, TaskStatus::Converting);
    w.form->close();
    const QString queueFile = QueueFilePathFor(w.form->preferencesFile());
    QCOMPARE(QFileInfo(queueFile).absolutePath(), QFileInfo(w.form->preferencesFile()).absolutePath());
    QCOMPARE(ReadQueueFile(queueFile).tasks.size(), 3);
    // The first window is destroyed before the input is removed and a second one built, so the
    // second window starts from the saved file alone.
    w.form.reset();
    QVERIFY(QFile::remove(gone));

    // The saved tasks first, then the command line's new file; the one that
    // is listed already is passed over.
    w.form = std::make_unique<TMainForm>(w.dir.programFile(), QStringList{later, second});
    w.ui = WindowLookup(*w.form);
    w.form->show();
    // The command line's files pass through the add queue first; the row count is checked only
    // once nothing is pending.
    QTRY_COMPARE(w.form->addQueue().pending(), 0);
    QTRY_COMPARE(w.rows(), 3);
    QCOMPARE(w.form->tasks().at(0).FileName, first);
    QCOMPARE(w.form->tasks().at(1).FileName, second);
    QCOMPARE(w.form->tasks().at(2).FileName, later);
    QCOMPARE(w.status(0), QStringLiteral("OK"));
    QCOMPARE(w.status(1), QStringLiteral("Stop"));
    QCOMPARE(w.text(0, 1), QStringLiteral("00:00:07.00"));
    QVERIFY(w.ui.named<QAction>("actStart")->isEnabled());
    QVERIFY(w.desktop.messages.isEmpty());

    // Changes reach the file by themselves, without closing the window.
    w.form->tasks().removeAt(0);
    // The keeper writes after a delay rather than on each change; the five-second limit leaves
    // room for it.
    QTRY_COMPARE_WITH_TIMEOUT(ReadQueueFile(queueFile).tasks.size(), 2, 5000);
}

void TestQueueWindow::damagedQueueIsToldOnce()
{
    WindowFixture w;
    const QString queueFile = QueueFilePathFor(w.dir.preferencesFile());
    // The header claims seven tasks but no task section follows, so reading puts the file aside as
    // damaged.
    w.dir.write(QFileInfo(queueFile).fileName(), "[Framewright queue]\nVersion=1\nCount=7\n");
    w.open();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    QCOMPARE(w.rows(), 0);
    QCOMPARE(w.desktop.messages.size(), 1);
    QCOMPARE(w.desktop.messages[0].icon, Desktop::Icon::Warning);
    QVERIFY(w.desktop.messages[0].text.contains(QFileInfo(DamagedQueueFilePath(queueFile)).fileName()));
    QVERIFY(QFileInfo::exists(DamagedQueueFilePath(queueFile)));

    // Shown again, the window says nothing more.
    w.form->hide();
    w.form->show();
    QCOMPARE(w.desktop.messages.size(), 1);
}

// A queue file planted with an output name that climbs out of the output
// folder restores nothing: it is told as damaged and kept aside.
void TestQueueWindow::climbingOutputNameIsDamage()
{
    WindowFixture w;
    const QString input = w.dir.write(QStringLiteral("clip.avi"), "x");
    const QString queueFile = QueueFilePathFor(w.dir.preferencesFile());
    ltvItemData task;
    task.FileName = input;
    task.Status = QStringLiteral("OK");
    task.OutputName = QStringLiteral("../victim/pwned");
    // WriteQueueFile takes the climbing name as given; only reading checks it. The message says
    // task 1 because this is the file's only task.
    WriteQueueFile(queueFile, {task});
    w.open();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    QCOMPARE(w.rows(), 0);
    QCOMPARE(w.desktop.messages.size(), 1);
    QVERIFY2(w.desktop.messages[0].text.contains(QStringLiteral("the line \"OutputName\" of task 1 is damaged")),
             qPrintable(w.desktop.messages[0].text));
    QVERIFY(QFileInfo::exists(DamagedQueueFilePath(queueFile)));
}

// An earlier version's queue with a path relative to a folder it did not
// keep: the task is not dropped without a word.
void TestQueueWindow::unplacedTasksAreTold()
{
    WindowFixture w;
    const QString queueFile = QueueFilePathFor(w.dir.preferencesFile());
    const QString kept = w.dir.write(QStringLiteral("kept.avi"), "x");
    // The earlier layout by hand: version 1, with no Folder line. The first input is relative and
    // names a folder that does not exist, so it cannot be placed from anywhere.
    QByteArray content = "[Framewright queue]\nVersion=1\nCount=2\n";
    for (const QString& input : {QStringLiteral("no such folder/a.avi"), kept}) {
        ltvItemData task;
        task.FileName = input;
        task.Status = QStringLiteral("OK");
        // The section number counts the "[Task " headers already written: none for the first task,
        // giving 1, and one for the second, giving 2.
        content += "[Task " + QByteArray::number(content.count("[Task ") + 1) + "]\n";
        for (int field = -1; field < TaskSubItemCount; ++field)
            content += TaskFieldKey(field) + QByteArray("=") + TaskField(task, field).toUtf8() + '\n';
    }
    w.dir.write(QFileInfo(queueFile).fileName(), content);
    w.open();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));

    // Only the absolute input is restored. The relative one is named in a single warning, and the
    // whole file is copied unchanged beside the queue.
    QCOMPARE(w.captions(), QStringList{kept});
    QCOMPARE(w.desktop.messages.size(), 1);
    QCOMPARE(w.desktop.messages[0].icon, Desktop::Icon::Warning);
    QVERIFY(w.desktop.messages[0].text.contains(QStringLiteral("no such folder/a.avi")));
    QVERIFY(w.desktop.messages[0].text.contains(QFileInfo(UnresolvedQueueFilePath(queueFile)).fileName()));
    QCOMPARE(w.dir.read(QFileInfo(UnresolvedQueueFilePath(queueFile)).fileName()), content);
}

void TestQueueWindow::relativeCommandLineIsMadeAbsolute()
{
    WindowFixture w;
    QVERIFY(w.installArgsEncoder());
    const QString clip = w.dir.write(QStringLiteral("vids/a.avi"), "x");
    const QString folder = w.dir.write(QStringLiteral("more/b.avi"), "x");
    // The current folder is changed only while the window is built and is restored before it is
    // shown. The relative names must therefore be made absolute in the constructor, where
    // "./vids/../vids/a.avi" is cleaned to the file's plain path and the folder "more" gives the
    // file inside it.
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(w.dir.path()));
    w.form = std::make_unique<TMainForm>(w.dir.programFile(),
                                         QStringList{QStringLiteral("./vids/../vids/a.avi"), QStringLiteral("more")});
    QVERIFY(QDir::setCurrent(saved));
    w.ui = WindowLookup(*w.form);
    w.form->show();
    QTRY_COMPARE(w.rows(), 2);
    QCOMPARE(w.captions(), (QStringList{clip, folder}));
}

// Files given to the window whose probes have not ended when it closes are
// probed again at the next start, in their order, after the tasks.
void TestQueueWindow::waitingFilesComeBack()
{
    WindowFixture w;
    // Its probes wait while the file "hold" is there.
    w.dir.installFakeEncoder("#!/bin/sh\n"
                             "here=$(dirname \"$0\")\n"
                             "i=0\n"
                             "while [ -e \"$here/hold\" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done\n"
                             "printf \"Input #0, avi, from '%s':\\n\" \"$2\"\n"
                             "printf '  Duration: 00:00:07.00, start: 0.000000, bitrate: 1 kb/s\\n'\n"
                             "printf '    Stream #0:0: Video: mpeg4, yuv420p, 640x480, 25 fps\\n'\n"
                             "exit 1\n");
    const QString task = w.dir.write(QStringLiteral("task.avi"), "x");
    QStringList waiting;
    for (const char* name : {"c.avi", "a.avi", "b.avi"})
        waiting << w.dir.write(QString::fromLatin1(name), "x");
    // "hold" exists before the window opens, so none of the three probes can end; the pending
    // count of 3 confirms it when the window closes.
    w.dir.write(QStringLiteral("hold"), "");
    w.open();
    w.addTask(task);
    w.form->addQueue().append(waiting);
    QCOMPARE(w.form->addQueue().pending(), 3);
    w.form->close();
    w.form.reset();

    // With "hold" gone, the probes of the next start finish at once. The files come back after the
    // task, in the order given rather than sorted.
    QVERIFY(QFile::remove(w.dir.path() + QStringLiteral("hold")));
    w.open();
    QTRY_COMPARE(w.form->addQueue().pending(), 0);
    QCOMPARE(w.captions(), QStringList{task} + waiting);
    // Row 1 is c.avi, whose duration comes from the fake probe's output.
    QCOMPARE(w.text(1, 1), QStringLiteral("00:00:07.00"));
}

// Pause is reached by Ctrl+P and is disabled while idle. During a conversion it holds the
// encoder's process and the shown clock, and triggered again it resumes. Stop still works while
// paused.
void TestQueueWindow::pauseCommand()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    w.addTask(w.dir.path() + QStringLiteral("slow.avi"), QStringLiteral("00:00:10"));
    QCOMPARE(w.ui.named<QAction>("actPause")->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QVERIFY(!w.ui.named<QAction>("actPause")->isEnabled());
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_COMPARE(w.status(0), QStringLiteral("Converting"));
    QTRY_VERIFY(!w.dir.read(QStringLiteral("encoder.pid")).isEmpty());
    // The batch encoder writes its process id to encoder.pid, which is read once it is non-empty.
    const qint64 pid = w.dir.read(QStringLiteral("encoder.pid")).trimmed().toLongLong();

    // Pause, as the picture beside Stop does.
    QVERIFY(w.ui.named<QAction>("actPause")->isEnabled());
    QVERIFY(w.ui.named<PictureButton>("imgPause")->isVisible());
    QVERIFY(!w.ui.named<PictureButton>("imgResume")->isVisible());
    QVERIFY(w.click(w.ui.named<PictureButton>("imgPause")));
    QCOMPARE(w.status(0), QStringLiteral("Paused"));
    QCOMPARE(w.form->driver().RunState(), BatchState::Paused);
    QVERIFY(w.ui.named<PictureButton>("imgResume")->isVisible());
    QVERIFY(!w.ui.named<PictureButton>("imgPause")->isVisible());
    QVERIFY(w.ui.named<PictureButton>("imgStop")->isVisible());
    QTRY_VERIFY(ProcessGroup::IsHeld(pid));

    // The clock shown stands still through ticks while paused.
    const QString elapsed = w.ui.named<QLabel>("labElapsed")->text();
    QElapsedTimer pause;
    pause.start();
    // The wait is over 2.2 s, with a five-second limit, so a clock counting whole seconds would
    // have changed had it kept running.
    QVERIFY(QTest::qWaitFor([&] { return pause.elapsed() > 2200; }, 5000));
    QCOMPARE(w.ui.named<QLabel>("labElapsed")->text(), elapsed);

    // The command again resumes.
    QVERIFY(w.trigger(w.ui.named<QAction>("actPause")));
    QCOMPARE(w.status(0), QStringLiteral("Converting"));
    QCOMPARE(w.form->driver().RunState(), BatchState::Running);
    QTRY_VERIFY(ProcessGroup::IsRunning(pid));
    QVERIFY(w.ui.named<PictureButton>("imgPause")->isVisible());

    // Stop while paused stops as Stop does.
    QVERIFY(w.trigger(w.ui.named<QAction>("actPause")));
    QVERIFY(w.click(w.ui.named<PictureButton>("imgStop")));
    QVERIFY(!w.ui.named<QAction>("actPause")->isEnabled());
    QTRY_VERIFY(w.isIdle());
    QCOMPARE(w.status(0), QStringLiteral("Stop"));
    QVERIFY(!w.ui.named<QAction>("actPause")->isEnabled());
    QTRY_VERIFY(!ProcessExists(pid));
    QCOMPARE(w.desktop.messages.size(), 1);
    QCOMPARE(w.desktop.messages[0].caption, QStringLiteral("Cancel"));
}

// Closing the window during a pause ends the batch, marks the task Stop, ends the encoder, and
// saves that status.
void TestQueueWindow::closingWhilePausedStops()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    w.addTask(w.dir.path() + QStringLiteral("slow.avi"), QStringLiteral("00:00:10"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY(!w.dir.read(QStringLiteral("encoder.pid")).isEmpty());
    const qint64 pid = w.dir.read(QStringLiteral("encoder.pid")).trimmed().toLongLong();
    QVERIFY(w.trigger(w.ui.named<QAction>("actPause")));
    QTRY_VERIFY(ProcessGroup::IsHeld(pid));

    w.form->close();
    // Checked right after close, with no waiting, so close itself must have ended the batch.
    QVERIFY(!w.form->driver().IsBusy());
    QCOMPARE(w.status(0), QStringLiteral("Stop"));
    QTRY_VERIFY(!ProcessExists(pid));
    // The queue written on closing has the task as the window left it.
    QFile saved(QueueFilePathFor(w.form->preferencesFile()));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The line endings on both sides make the match a whole Status line, not part of a longer
    // value.
    QVERIFY(saved.readAll().contains("\nStatus=Stop\n"));
}

// The widgets here need a full application object, unlike the other two test programs, which run
// without a GUI.
QTEST_MAIN(TestQueueWindow)
#include "tst_queuewindow.moc"
