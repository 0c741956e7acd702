// The task list during a batch: files added join it at the end, the tasks
// that wait are moved or removed, and the tasks the batch has started stay
// as they are; the encoder log of a running task opens. Each running row
// shows its percent and time left, the title the batch's total.
#include "TestMedia.h"
#include "WindowFixture.h"

#include "core/tasks/TaskQueue.h"
#include "gui/dialogs/TLogForm.h"
#include "gui/widgets/RunningProgressDelegate.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/BatchTitle.h"
#include "gui/window/TMainForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTreeView>
#include <QtTest>

namespace {

constexpr int ConversionTimeoutMs = 60000;

void SelectRow(const WindowFixture& w, int row)
{
    w.ui.named<QTreeView>("ltvTask")->selectionModel()->select(
        w.form->tasks().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QStringList InputNames(const WindowFixture& w)
{
    QStringList names;
    for (const ltvItemData& task : w.form->tasks().tasks())
        names << QFileInfo(task.FileName).fileName();
    return names;
}

} // namespace

class TestBatchEditing : public QObject
{
    Q_OBJECT

private slots:
    void waitingTasksFollowTheList();
    void addedFileIsConvertedInTheBatch();
    void barText_data();
    void barText();
    void runningRowAndTitleShowProgress();
};

void TestBatchEditing::waitingTasksFollowTheList()
{
    WindowFixture w;
    // Each run notes its input; the one of "first" holds until the file
    // "go" is there. Probes say nothing.
    w.dir.installFakeEncoder("#!/bin/sh\n"
                             "here=$(dirname \"$0\")\n"
                             "[ \"$1\" = \"-i\" ] && exit 0\n"
                             "printf '%s\\n' \"$(basename \"$3\")\" >> \"$here/order.log\"\n"
                             "echo '  Duration: 00:00:10.00, start: 0.000000, bitrate: 1000 kb/s'\n"
                             "case \"$3\" in *first*) while [ ! -f \"$here/go\" ]; do sleep 0.05; done ;; esac\n"
                             "echo 'frame=   10 fps=0.0 q=2.0 size=       1kB time=10.00 bitrate=   1.0kbits/s'\n");
    w.openForBatch();
    for (const char* name : {"first.avi", "a.avi", "b.avi", "c.avi"})
        w.addTask(w.dir.path() + QString::fromLatin1(name));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_COMPARE(w.status(0), QStringLiteral("Converting"));
    QVERIFY(w.ui.named<QTreeView>("ltvTask")->isEnabled());

    // The running task's log opens.
    SelectRow(w, 0);
    QTRY_VERIFY(w.form->tasks().hasLog(0));
    QVERIFY(w.trigger(w.ui.named<QAction>("actShowLog")));
    QTRY_VERIFY(w.form->logForm()->isVisible());
    QVERIFY(w.form->logForm()
                ->findChild<QPlainTextEdit*>(QStringLiteral("memLog"))
                ->toPlainText()
                .contains(QStringLiteral("Duration: 00:00:10.00")));
    w.form->logForm()->close();

    // The running task is neither removed nor moved.
    QVERIFY(w.form->driver().IsTaskFixed(0));
    QVERIFY(w.trigger(w.ui.named<QAction>("actRemove")));
    QVERIFY(w.trigger(w.ui.named<QAction>("actMoveDown")));
    QCOMPARE(InputNames(w), (QStringList{"first.avi", "a.avi", "b.avi", "c.avi"}));
    QCOMPARE(w.status(0), QStringLiteral("Converting"));

    // A waiting task goes; another moves above the running one, which keeps
    // its run and its status.
    SelectRow(w, 2);
    QVERIFY(w.trigger(w.ui.named<QAction>("actRemove")));
    SelectRow(w, 2);
    QVERIFY(w.trigger(w.ui.named<QAction>("actMoveUp")));
    QVERIFY(w.trigger(w.ui.named<QAction>("actMoveUp")));
    QCOMPARE(InputNames(w), (QStringList{"c.avi", "first.avi", "a.avi"}));
    QCOMPARE(w.status(1), QStringLiteral("Converting"));
    QVERIFY(!w.form->driver().IsTaskFixed(0));
    QVERIFY(w.form->driver().IsTaskFixed(1));
    // Joins at the end.
    w.addTask(w.dir.path() + QStringLiteral("d.avi"));

    w.dir.write(QStringLiteral("go"), "");
    QTRY_VERIFY_WITH_TIMEOUT(w.isIdle(), ConversionTimeoutMs);
    QCOMPARE(QString::fromUtf8(w.dir.read(QStringLiteral("order.log"))).split(u'\n', Qt::SkipEmptyParts),
             (QStringList{"first.avi", "c.avi", "a.avi", "d.avi"}));
    QCOMPARE(InputNames(w), (QStringList{"c.avi", "first.avi", "a.avi", "d.avi"}));
    for (int row = 0; row < 4; ++row)
        QCOMPARE(w.status(row), QStringLiteral("Complete"));
    QCOMPARE(w.desktop.messageTexts(), QStringList{QStringLiteral("The coversion is completed successfully.")});
}

void TestBatchEditing::addedFileIsConvertedInTheBatch()
{
    WindowFixture w;
    w.dir.copyShippedProfiles();
    w.openForBatch();
    QVERIFY(w.dir.installAdapter());
    // The real adapter, behind a gate: the conversion of "first" waits for
    // the file "go", so that a file can be added while it runs.
    const QString realEncoder = w.dir.path() + QStringLiteral("real-encoder");
    QVERIFY(QFile::rename(w.dir.encoderPath(), realEncoder));
    // Each probe notes its file.
    w.dir.installFakeEncoder("#!/bin/sh\n"
                             "here=$(dirname \"$0\")\n"
                             "if [ \"$1\" = \"-i\" ]; then basename \"$2\" >> \"$here/probes.log\"; fi\n"
                             "if [ \"$1\" != \"-i\" ]; then case \"$3\" in *first*)\n"
                             "  while [ ! -f \"$here/go\" ]; do sleep 0.05; done ;; esac; fi\n"
                             "exec \"$here/real-encoder\" \"$@\"\n");
    QVERIFY(w.chooseProfile(QStringLiteral("AVI Video (MPEG-4 + MP3)")));
    const QString media = w.dir.path() + QStringLiteral("media/");
    QDir().mkpath(media);
    QVERIFY(TestMedia::MakeClip(media + QStringLiteral("first.avi"), 1));
    QVERIFY(TestMedia::MakeClip(media + QStringLiteral("later.avi"), 2));
    QVERIFY(w.addFiles({media + QStringLiteral("first.avi")}));

    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_COMPARE_WITH_TIMEOUT(w.status(0), QStringLiteral("Converting"), ConversionTimeoutMs);
    // Added the usual way, probe and all, while the first task runs.
    QVERIFY(w.addFiles({media + QStringLiteral("later.avi")}));
    QCOMPARE(w.rows(), 2);
    QCOMPARE(w.status(0), QStringLiteral("Converting"));

    w.dir.write(QStringLiteral("go"), "");
    QTRY_VERIFY_WITH_TIMEOUT(w.isIdle(), ConversionTimeoutMs);
    QCOMPARE(w.status(0), QStringLiteral("Complete"));
    QCOMPARE(w.status(1), QStringLiteral("Complete"));
    QCOMPARE(w.desktop.messageTexts(), QStringList{QStringLiteral("The coversion is completed successfully.")});
    QVERIFY(qAbs(TestMedia::ProbeDuration(w.outputFolder() + QStringLiteral("later.avi")) - 2.0) < 0.3);
    // Probed once, as it was added: the batch took over what that probe found.
    QCOMPARE(QString::fromUtf8(w.dir.read(QStringLiteral("probes.log"))).split(u'\n', Qt::SkipEmptyParts),
             (QStringList{"first.avi", "later.avi"}));
}

void TestBatchEditing::barText_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("percent");
    QTest::addColumn<qint64>("secondsLeft");
    QTest::addColumn<QString>("text");
    QTest::addRow("estimate") << "Converting" << 42 << qint64(65) << "42% - 00:01:05";
    QTest::addRow("no estimate yet") << "Converting" << 0 << qint64(-1) << "0%";
    QTest::addRow("hours") << "Converting" << 1 << qint64(3 * 3600 + 7) << "1% - 03:00:07";
    QTest::addRow("held") << "Paused" << 42 << qint64(65) << "Paused 42%";
}

void TestBatchEditing::barText()
{
    QFETCH(QString, status);
    QFETCH(int, percent);
    QFETCH(qint64, secondsLeft);
    QFETCH(QString, text);
    QCOMPARE(RunningBarText(status, percent, secondsLeft), text);
}

void TestBatchEditing::runningRowAndTitleShowProgress()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    const QString title = w.form->windowTitle();
    QVERIFY(!title.isEmpty());
    w.addTask(w.dir.path() + QStringLiteral("slow.avi"), QStringLiteral("00:00:10"));
    w.addTask(w.dir.path() + QStringLiteral("second.avi"), QStringLiteral("00:00:10"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));

    // Once the stand-in reports progress, the row holds an estimate of its
    // time left beside its percent, and the title carries the total.
    const QModelIndex status = w.form->tasks().index(0, TaskQueue::StatusColumn);
    QTRY_VERIFY(status.data(TaskQueue::ProgressRole).toInt() > 0);
    QVERIFY(status.data(TaskQueue::TimeLeftRole).isValid());
    QVERIFY(status.data(TaskQueue::TimeLeftRole).toLongLong() >= 0);
    QTRY_VERIFY(w.ui.named<QProgressBar>("pgbTotal")->value() > 0);
    QTRY_COMPARE(w.form->windowTitle(), TitleWithPercent(w.ui.named<QProgressBar>("pgbTotal")->value(), title));

    QVERIFY(w.click(w.ui.named<PictureButton>("imgStop")));
    QTRY_VERIFY(w.isIdle());
    QCOMPARE(w.form->windowTitle(), title);
    QVERIFY(!status.data(TaskQueue::TimeLeftRole).isValid());
}

QTEST_MAIN(TestBatchEditing)
#include "tst_batchediting.moc"
