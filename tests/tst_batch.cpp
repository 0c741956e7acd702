// The batch conversion driver on the real main window: progress from the
// encoder's output, statuses, stop, failures, the end-of-batch actions, the
// clock, and one batch of real clips through the real encoder adapter.
#include "TaskListRows.h"
#include "TestMedia.h"
#include "WindowFixture.h"

#include "core/profiles/EditedProfile.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/RunningProgressDelegate.h"
#include "gui/widgets/TaskListBinding.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/BatchPanel.h"
#include "gui/window/TMainForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

namespace {

constexpr int EncoderChunk = 4095;
// Real conversions of short clips; generous for a loaded machine.
constexpr int ConversionTimeoutMs = 60000;

// Makes the fake encoder write exactly these chunks, one per read: each is
// padded in front to the size of one read.
void SetChunks(const ProgramDir& dir, const QList<QByteArray>& chunks)
{
    for (int i = 0; i < chunks.size(); ++i) {
        const QByteArray& text = chunks.at(i);
        dir.write(QStringLiteral("chunks/%1").arg(i, 2, 10, QLatin1Char('0')),
                  QByteArray(EncoderChunk - text.size(), '#') + text);
    }
}

bool ProcessExists(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// A desktop that keeps the order of what was asked of it.
class OrderedDesktop final : public Desktop
{
public:
    OrderedDesktop() { Desktop::setCurrent(this); }
    ~OrderedDesktop() override { Desktop::setCurrent(nullptr); }

    QMessageBox::StandardButton message(QWidget*, Icon, const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons) override
    {
        events << QStringLiteral("message ") + caption + QStringLiteral(": ") + text;
        return QMessageBox::Ok;
    }
    bool openUrl(const QUrl& url) override
    {
        events << QStringLiteral("open ") + url.toLocalFile();
        return true;
    }
    bool browseForFolder(QWidget*, const QString&, QString*) override { return false; }
    QStringList openFileNames(QWidget*, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    void balloonTip(QWidget*, int, const QString&, const QString&) override {}
    void powerOff() override { events << QStringLiteral("power off"); }

    QStringList events;
};

} // namespace

class TestBatch : public QObject
{
    Q_OBJECT

private slots:
    void startRefusedWithoutFolderOrTasks();
    void progressFollowsChunks_data();
    void progressFollowsChunks();
    void totalCountsCompletedTasks();
    void realBatchThroughAdapter();
    void stopDuringSecondOfThree();
    void startTwiceAndWhileWindingUp();
    void failingEncoderIsCounted();
    void missingEncoderEndsBatch();
    void outputNeverOverwritesInput();
    void outputsNeverCollide_data();
    void outputsNeverCollide();
    void malformedProfileRunsNothing();
    void profileTypeStaysAnExtension_data();
    void profileTypeStaysAnExtension();
    void outputNameLeavingTheFolderFails();
    void endOfBatchActions_data();
    void endOfBatchActions();
    void outputFolderThatCannotBeOpened();
    void clockEstimatesRemainingTime();
    void closingWindowStopsBatch();
    void severalRowsAtOnce();
    void runningRowDrawsItsBar();
    void skipConvertedTasks_data();
    void skipConvertedTasks();
    void planIsShown();
    void estimatesAreShown_data();
    void estimatesAreShown();
};

void TestBatch::startRefusedWithoutFolderOrTasks()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    // Without tasks the Start command is off, and the Start picture does
    // nothing.
    QVERIFY(!w.ui.named<QAction>("actStart")->isEnabled());
    QVERIFY(w.click(w.ui.named<PictureButton>("imgStart")));
    QVERIFY(w.desktop.messages.isEmpty());
    QVERIFY(w.isIdle());

    w.addTask(w.dir.path() + QStringLiteral("a.avi"), QStringLiteral("00:00:10"));
    w.ui.named<QLineEdit>("edtOutputdir")->setText(w.dir.path() + QStringLiteral("missing"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QCOMPARE(w.desktop.messages.size(), 1);
    QCOMPARE(w.desktop.messages[0].icon, Desktop::Icon::Information);
    QCOMPARE(w.desktop.messages[0].caption, QStringLiteral("Output path does not exist"));
    QCOMPARE(w.desktop.messages[0].text, QStringLiteral("The output path does not exist. Please specify another one."));
    QVERIFY(w.ui.named<QLineEdit>("edtOutputdir")->hasFocus());
    QVERIFY(w.isIdle());
    QCOMPARE(w.status(0), QStringLiteral("OK"));
    QVERIFY(w.batchEncoderRuns().isEmpty());
}

void TestBatch::progressFollowsChunks_data()
{
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("total");

    const QByteArray banner = "fake encoder version 1\n";
    const QByteArray input = "  Duration: 00:00:10.00, start: 0.000000, bitrate: 1000 kb/s\n";
    QTest::addRow("first two chunks never read")
        << QStringLiteral("00:00:10") << QList<QByteArray>{"time=5.00 a", "time=6.00 b", "frame=1 no progress\n"} << 0
        << 0;
    QTest::addRow("third chunk read") << QStringLiteral("00:00:10")
                                      << QList<QByteArray>{banner, input, "frame=9 time=2.50 bitrate=1k\n"} << 25 << 25;
    QTest::addRow("smaller value does not move back")
        << QStringLiteral("00:00:10")
        << QList<QByteArray>{banner, input, "time=6.00 bitrate=1k\n", "time=3.00 bitrate=1k\n"} << 60 << 60;
    QTest::addRow("number without blank after it")
        << QStringLiteral("00:00:10") << QList<QByteArray>{banner, input, "time=4.00 x\n", "frame=9 time=12.5"} << 40
        << 40;
    QTest::addRow("clamped at 100") << QStringLiteral("00:00:10")
                                    << QList<QByteArray>{banner, input, "time=15.00 bitrate=1k\n"} << 100 << 100;
    QTest::addRow("ties round to even down")
        << QStringLiteral("00:00:08") << QList<QByteArray>{banner, input, "time=1.00 b\n"} << 12 << 12;
    QTest::addRow("ties round to even up")
        << QStringLiteral("00:00:08") << QList<QByteArray>{banner, input, "time=1.08 b\n"} << 14 << 14;
    QTest::addRow("malformed length shows 0")
        << QStringLiteral("bad") << QList<QByteArray>{banner, input, "time=1.00 b\n"} << 0 << 0;
}

void TestBatch::progressFollowsChunks()
{
    QFETCH(QString, duration);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, current);
    QFETCH(int, total);

    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    SetChunks(w.dir, chunks);
    w.addTask(w.dir.path() + QStringLiteral("clip.avi"), duration);
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY2(w.status(0) == QStringLiteral("Complete"), qPrintable(w.status(0) + u'\n' + w.batchEncoderTrace()));
    QTRY_VERIFY(w.isIdle());

    // The last task's bar keeps its final value after the batch.
    QCOMPARE(w.ui.named<QProgressBar>("pgbCurrent")->value(), current);
    QCOMPARE(w.ui.named<QProgressBar>("pgbTotal")->value(), total);
    QCOMPARE(w.ui.named<QLabel>("labCurProgress")->text(), QString::number(current) + u'%');
    QCOMPARE(w.ui.named<QLabel>("labTotalProgress")->text(), QString::number(total) + u'%');
    QCOMPARE(w.ui.named<QLabel>("labConvertingFile")->text(), QStringLiteral("clip.avi"));
}

void TestBatch::totalCountsCompletedTasks()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    SetChunks(w.dir, {"banner\n", "input\n", "time=5.00 bitrate=1k\n"});
    w.addTask(w.dir.path() + QStringLiteral("one.avi"), QStringLiteral("00:00:10"));
    w.addTask(w.dir.path() + QStringLiteral("two.avi"), QStringLiteral("00:00:30"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_COMPARE(w.status(1), QStringLiteral("Complete"));
    QTRY_VERIFY(w.isIdle());

    // The second run starts its bar over: 5 of 30 s; the total holds the
    // first task whole and 5 s of the second: 15 of 40 s, 37.5 % shown as 38.
    QCOMPARE(w.ui.named<QProgressBar>("pgbCurrent")->value(), 17);
    QCOMPARE(w.ui.named<QProgressBar>("pgbTotal")->value(), 38);
    QCOMPARE(w.ui.named<QLabel>("labTotalProgress")->text(), QStringLiteral("38%"));
    QCOMPARE(w.status(0), QStringLiteral("Complete"));
    QCOMPARE(w.desktop.messages.size(), 1);
    QCOMPARE(w.desktop.messages[0].caption, QStringLiteral("Complete"));
    QCOMPARE(w.desktop.messages[0].text, QStringLiteral("The coversion is completed successfully."));
}

void TestBatch::realBatchThroughAdapter()
{
    WindowFixture w;
    w.dir.copyShippedProfiles();
    w.openForBatch();
    QVERIFY(w.dir.installAdapter());
    // The real adapter runs behind a wrapper that records the command line.
    const QString realEncoder = w.dir.path() + QStringLiteral("real-encoder");
    QVERIFY(QFile::rename(w.dir.encoderPath(), realEncoder));
    w.dir.installFakeEncoder(
        "#!/bin/sh\n"
        "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done >> \"$(dirname \"$0\")/runs.log\"\n"
        "printf '%s\\n' '----' >> \"$(dirname \"$0\")/runs.log\"\n"
        "exec \"$(dirname \"$0\")/real-encoder\" \"$@\"\n");
    QVERIFY(w.chooseProfile(QStringLiteral("AVI Video (MPEG-4 + MP3)")));
    QCOMPARE(w.form->profileExt(), QStringLiteral(".avi"));

    const QString media = w.dir.path() + QStringLiteral("media/");
    QDir().mkpath(media);
    QVERIFY(TestMedia::MakeClip(media + QStringLiteral("first clip.avi"), 2));
    QVERIFY(TestMedia::MakeClip(media + QStringLiteral("second.avi"), 2));
    QVERIFY(w.addFiles({media + QStringLiteral("first clip.avi"), media + QStringLiteral("second.avi")}));
    QCOMPARE(w.form->tasks().count(), 2);
    QCOMPARE(w.status(1), QStringLiteral("OK"));
    // The first task is cut to 0.4 s from 0.5 s on, a length that whole
    // seconds would have turned into none at all; the probes are not part of
    // the batch's record.
    ltvItemData task = w.form->tasks().at(0);
    task.ClipStart = QStringLiteral("00:00:00.5");
    task.ClipLength = QStringLiteral("00:00:00.4");
    w.form->tasks().replace(0, task);
    QVERIFY(QFile::remove(w.dir.path() + QStringLiteral("runs.log")));

    QList<int> totals;
    connect(w.ui.named<QProgressBar>("pgbTotal"), &QProgressBar::valueChanged, this,
            [&totals](int value) { totals << value; });
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_COMPARE_WITH_TIMEOUT(w.status(1), QStringLiteral("Complete"), ConversionTimeoutMs);
    QTRY_VERIFY(w.isIdle());
    QCOMPARE(w.status(0), QStringLiteral("Complete"));
    QCOMPARE(w.desktop.messageTexts(), QStringList{QStringLiteral("The coversion is completed successfully.")});

    const QList<QStringList> runs = w.batchEncoderRuns();
    QCOMPARE(runs.size(), 2);
    const QString firstOutput = w.outputFolder() + QStringLiteral("first clip.avi");
    const QString secondOutput = w.outputFolder() + QStringLiteral("second.avi");
    QCOMPARE(runs[0].mid(0, 3),
             (QStringList{QStringLiteral("-y"), QStringLiteral("-i"), media + QStringLiteral("first clip.avi")}));
    QCOMPARE(runs[0].last(), firstOutput);
    QVERIFY(runs[0].contains(QStringLiteral("mpeg4")));
    QCOMPARE(runs[0].mid(runs[0].size() - 5, 4), (QStringList{QStringLiteral("-ss"), QStringLiteral("00:00:00.5"),
                                                              QStringLiteral("-t"), QStringLiteral("0.4")}));
    // The clip switches belong to the first task alone.
    QCOMPARE(runs[1].last(), secondOutput);
    QVERIFY(!runs[1].contains(QStringLiteral("-ss")));
    QVERIFY(!runs[1].contains(QStringLiteral("-t")));
    QCOMPARE(runs[1].mid(3, runs[1].size() - 4), runs[0].mid(3, runs[0].size() - 8));

    QVERIFY(qAbs(TestMedia::ProbeDuration(firstOutput) - 0.4) < 0.2);
    QVERIFY(qAbs(TestMedia::ProbeDuration(secondOutput) - 2.0) < 0.3);
    // Progress is read from the third chunk of a run on, and a conversion
    // this short may end within two reads (a busy machine, a sanitizer
    // build), so how many values the total bar shows depends on how the
    // output was cut (progressFollowsChunks checks the bars on chunks cut
    // on purpose); whatever they were, the total never went back.
    QVERIFY2(std::is_sorted(totals.begin(), totals.end()), qPrintable(QDebug::toString(totals)));
    QCOMPARE(w.ui.named<QLabel>("labConvertingFile")->text(), QStringLiteral("second.avi"));
}

void TestBatch::stopDuringSecondOfThree()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    w.addTask(w.dir.path() + QStringLiteral("first.avi"), QStringLiteral("00:00:10"));
    w.addTask(w.dir.path() + QStringLiteral("slow.avi"), QStringLiteral("00:00:10"));
    w.addTask(w.dir.path() + QStringLiteral("third.avi"), QStringLiteral("00:00:10"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_COMPARE(w.batchEncoderRuns().size(), 2);

    // The busy state while the second task runs.
    QCOMPARE(w.status(0), QStringLiteral("Complete"));
    QCOMPARE(w.form->driver().RunState(), BatchState::Running);
    // The list stays open for adding, moving and removing what waits; Clear
    // and the settings wait for the batch's end.
    QVERIFY(w.ui.named<QTreeView>("ltvTask")->isEnabled());
    for (QToolButton* button : {w.ui.named<QToolButton>("sbtnAddFile"), w.ui.named<QToolButton>("sbtnAddDir"),
                                w.ui.named<QToolButton>("sbtnUp"), w.ui.named<QToolButton>("sbtnDown"),
                                w.ui.named<QToolButton>("sbtnDelete")})
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    for (QToolButton* button : {w.ui.named<QToolButton>("sbtnClear"), w.ui.named<QToolButton>("sbtnOptions")})
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    QVERIFY(!w.ui.named<PictureButton>("imgStart")->isVisible());
    QVERIFY(w.ui.named<PictureButton>("imgStop")->isVisible());
    QVERIFY(w.ui.named<QFrame>("panBottomLeft")->isVisible());
    QVERIFY(!w.ui.named<QFrame>("panBottomCenter")->isVisible());
    QVERIFY(w.ui.named<QTimer>("timerTime")->isActive());
    QCOMPARE(w.ui.named<QLabel>("labConvertingFile")->text(), QStringLiteral("slow.avi"));

    QVERIFY(w.click(w.ui.named<PictureButton>("imgStop")));
    QTRY_VERIFY(w.isIdle());
    QCOMPARE(w.status(0), QStringLiteral("Complete"));
    QCOMPARE(w.status(1), QStringLiteral("Stop"));
    QCOMPARE(w.status(2), QStringLiteral("OK"));
    QCOMPARE(w.batchEncoderRuns().size(), 2);
    QCOMPARE(w.desktop.messages.size(), 1);
    QCOMPARE(w.desktop.messages[0].icon, Desktop::Icon::Information);
    QCOMPARE(w.desktop.messages[0].caption, QStringLiteral("Cancel"));
    QCOMPARE(w.desktop.messages[0].text, QStringLiteral("The Coversion is canceled."));
}

void TestBatch::startTwiceAndWhileWindingUp()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    w.addTask(w.dir.path() + QStringLiteral("slow.avi"), QStringLiteral("00:00:10"));
    w.addTask(w.dir.path() + QStringLiteral("next.avi"), QStringLiteral("00:00:10"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    // While a batch runs the Start picture is hidden: the user cannot start
    // another. What is checked here is Start's own guard against a second
    // batch, so its handler is called directly, as any route to it would.
    QVERIFY(!w.ui.named<PictureButton>("imgStart")->isVisible());
    w.form->driver().Start();
    QTRY_COMPARE(w.batchEncoderRuns().size(), 1);
    QCOMPARE(w.status(1), QStringLiteral("OK"));

    // Stop is asked for and the encoder has not ended yet: the Start picture
    // is back, but a new batch must wait for this one to wind up.
    QVERIFY(w.click(w.ui.named<PictureButton>("imgStop")));
    QVERIFY(w.ui.named<PictureButton>("imgStart")->isVisible());
    QCOMPARE(w.form->driver().RunState(), BatchState::StopRequested);
    QVERIFY(w.click(w.ui.named<PictureButton>("imgStart")));
    QCOMPARE(w.form->driver().RunState(), BatchState::StopRequested);
    QTRY_VERIFY(w.isIdle());
    QCOMPARE(w.batchEncoderRuns().size(), 1);
    QCOMPARE(w.status(0), QStringLiteral("Stop"));
    QCOMPARE(w.status(1), QStringLiteral("OK"));
    QCOMPARE(w.desktop.messageTexts(), QStringList{QStringLiteral("The Coversion is canceled.")});

    // Once idle, Start runs a new batch from the first task.
    ltvItemData task = w.form->tasks().at(0);
    task.FileName = w.dir.path() + QStringLiteral("quick.avi");
    w.form->tasks().replace(0, task);
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_COMPARE(w.status(1), QStringLiteral("Complete"));
    QTRY_VERIFY(w.isIdle());
    QCOMPARE(w.status(0), QStringLiteral("Complete"));
    QCOMPARE(w.batchEncoderRuns().size(), 3);
}

void TestBatch::failingEncoderIsCounted()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    SetChunks(w.dir, {"banner\n", "input\n", "time=5.00 bitrate=1k\n"});
    w.addTask(w.dir.path() + QStringLiteral("good.avi"), QStringLiteral("00:00:10"));
    w.addTask(w.dir.path() + QStringLiteral("bad.avi"), QStringLiteral("00:00:10"));
    w.addTask(w.dir.path() + QStringLiteral("also bad.avi"), QStringLiteral("00:00:10"));
    w.addTask(w.dir.path() + QStringLiteral("fine.avi"), QStringLiteral("00:00:10"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_COMPARE(w.status(3), QStringLiteral("Complete"));
    QTRY_VERIFY(w.isIdle());

    QCOMPARE(w.status(0), QStringLiteral("Complete"));
    QCOMPARE(w.status(1), QStringLiteral("Failed"));
    QCOMPARE(w.status(2), QStringLiteral("Failed"));
    QCOMPARE(w.batchEncoderRuns().size(), 4);
    QCOMPARE(w.desktop.messages.size(), 1);
    QCOMPARE(w.desktop.messages[0].caption, QStringLiteral("Complete"));
    QCOMPARE(w.desktop.messages[0].text,
             QStringLiteral("The coversion is completed, but 2 of 4 files failed. To see why, right-click a file "
                            "marked \"Failed\" and choose \"Show Encoder Log\"."));
    // Failed tasks add nothing to the work done: the first task whole and
    // 5 s of the last make 15 of 40 s.
    QCOMPARE(w.ui.named<QProgressBar>("pgbTotal")->value(), 38);
}

void TestBatch::missingEncoderEndsBatch()
{
    // No encoder in the program directory.
    WindowFixture w;
    w.openForBatch();
    w.addTask(w.dir.path() + QStringLiteral("one.avi"), QStringLiteral("00:00:10"));
    w.addTask(w.dir.path() + QStringLiteral("two.avi"), QStringLiteral("00:00:10"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));

    QVERIFY(w.isIdle());
    QCOMPARE(w.status(0), QStringLiteral("Failed"));
    QCOMPARE(w.status(1), QStringLiteral("OK"));
    QCOMPARE(w.desktop.messages.size(), 1);
    QCOMPARE(w.desktop.messages[0].icon, Desktop::Icon::None);
    QCOMPARE(w.desktop.messages[0].caption, QCoreApplication::applicationName());
    QCOMPARE(w.desktop.messages[0].text, QStringLiteral("Error on CreateProcess()"));
    QCOMPARE(w.desktop.messages[0].owner, w.form.get());
}

void TestBatch::outputNeverOverwritesInput()
{
    // The output folder is the input's folder, and the output name and the
    // profile's extension are the input's own: the encoder must not be told
    // to write over the file it reads.
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    const QString input = w.outputFolder() + QStringLiteral("clip.avi");
    QFile(input).open(QIODevice::WriteOnly);
    w.addTask(input, QStringLiteral("00:00:10"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_COMPARE(w.status(0), QStringLiteral("Complete"));
    const QList<QStringList> runs = w.batchEncoderRuns();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].at(2), input);
    QCOMPARE(runs[0].last(), w.outputFolder() + QStringLiteral("clip_1.avi"));
}

// Each case: the inputs (folder/name under the program directory), whether
// the output folder is a link to the media folder, files already in the
// output folder, the overwrite choice, whether the rows come from the
// command line (no extension of their own), and the outputs the encoder
// is given.
void TestBatch::outputsNeverCollide_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<bool>("linkedOutput");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("commandLineRows");
    QTest::addColumn<QStringList>("outputs");

    const QStringList twoClips{"a/clip.avi", "b/clip.avi"};
    QTest::addRow("same name from two folders, overwrite")
        << twoClips << false << QStringList() << true << false << QStringList{"clip.avi", "clip_2.avi"};
    QTest::addRow("same name from two folders, rename")
        << twoClips << false << QStringList() << false << false << QStringList{"clip.avi", "clip_2.avi"};
    QTest::addRow("rename, indexed name exists")
        << QStringList{"a/clip.avi"} << false << QStringList{"clip.avi", "clip_1.avi"} << false << false
        << QStringList{"clip_1_2.avi"};
    QTest::addRow("rename, command-line row")
        << QStringList{"a/clip.avi"} << false << QStringList{"clip.avi"} << false << true << QStringList{"clip_1.avi"};
    QTest::addRow("output folder links to the input's")
        << QStringList{"a/clip.avi"} << true << QStringList() << true << false << QStringList{"clip_1.avi"};
}

void TestBatch::outputsNeverCollide()
{
    QFETCH(QStringList, inputs);
    QFETCH(bool, linkedOutput);
    QFETCH(QStringList, existing);
    QFETCH(bool, overwrite);
    QFETCH(bool, commandLineRows);
    QFETCH(QStringList, outputs);

    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    QString outputFolder = w.outputFolder();
    if (linkedOutput) {
        outputFolder = w.dir.path() + QStringLiteral("linked/");
        QVERIFY(QFile::link(w.dir.path() + QStringLiteral("a"), w.dir.path() + QStringLiteral("linked")));
        w.ui.named<QLineEdit>("edtOutputdir")->setText(outputFolder);
    }
    for (const QString& input : inputs) {
        QVERIFY(QDir().mkpath(QFileInfo(w.dir.path() + input).path()));
        QVERIFY(QFile(w.dir.path() + input).open(QIODevice::WriteOnly));
        const int row = w.addTask(w.dir.path() + input, QStringLiteral("00:00:10"));
        if (commandLineRows) {
            ltvItemData task = w.form->tasks().at(row);
            task.OutputExt.clear();
            w.form->tasks().replace(row, task);
        }
    }
    for (const QString& name : existing)
        QVERIFY(QFile(outputFolder + name).open(QIODevice::WriteOnly));
    w.form->settingForm()->rdbOverWrite->setChecked(overwrite);
    w.form->settingForm()->rdbRename->setChecked(!overwrite);

    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY(w.isIdle());
    const QList<QStringList> runs = w.batchEncoderRuns();
    QCOMPARE(runs.size(), outputs.size());
    // The encoder is given the output folder as the batch resolved it when
    // it started: a path with no link on the way.
    const QString resolvedFolder = QDir(outputFolder).canonicalPath() + u'/';
    for (int i = 0; i < runs.size(); ++i)
        QCOMPARE(runs[i].last(), resolvedFolder + outputs[i]);
}

void TestBatch::malformedProfileRunsNothing()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    w.dir.write(QStringLiteral("Profiles/Broken.apf"), WindowFixture::fixtureFile(QStringLiteral("batch/Broken.apf")));
    w.ui.named<QComboBox>("cmbProfile")->addItem(QStringLiteral("Broken"));
    QVERIFY(w.chooseProfile(QStringLiteral("Broken")));
    QVERIFY(w.desktop.messages.isEmpty());
    w.addTask(w.dir.path() + QStringLiteral("clip.avi"), QStringLiteral("00:00:10"));

    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QVERIFY(w.isIdle());
    QCOMPARE(w.status(0), QStringLiteral("OK"));
    QVERIFY(w.batchEncoderRuns().isEmpty());
    QCOMPARE(w.desktop.messages.size(), 1);
    QCOMPARE(w.desktop.messages[0].icon, Desktop::Icon::Warning);
    QVERIFY(w.desktop.messages[0].text.contains(
        QDir::toNativeSeparators(w.dir.profileFolder() + QStringLiteral("Broken.apf"))));
    QVERIFY(w.desktop.messages[0].text.contains(QStringLiteral("\"Video Codec\"")));
}

void TestBatch::profileTypeStaysAnExtension_data()
{
    QTest::addColumn<QByteArray>("type");

    QTest::addRow("climbing") << QByteArray("d/../../victim/planted.mp4");
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("dot") << QByteArray(".");
    QTest::addRow("blank") << QByteArray(" ");
}

// A profile whose type would climb out of the output folder (through a
// folder named after the input, as an earlier run may leave) is broken:
// the window says so when it is loaded and again at Start, and the real
// encoder never runs, so nothing lands beside the output folder.
void TestBatch::profileTypeStaysAnExtension()
{
    QFETCH(QByteArray, type);
    WindowFixture w;
    QVERIFY(w.dir.installAdapter());
    w.openForBatch();
    const QString clip = w.dir.path() + QStringLiteral("media/clip.avi");
    QVERIFY(QDir().mkpath(w.dir.path() + QStringLiteral("media")));
    QVERIFY(TestMedia::MakeClip(clip, 1));
    QVERIFY(QDir().mkpath(w.outputFolder() + QStringLiteral("clip.d")));
    const QString victim = w.dir.path() + QStringLiteral("victim/");
    QVERIFY(QDir().mkpath(victim));
    const QByteArray profile = "[Main]\nType=" + type +
                               "\nPara=1\n0=Video Codec\n"
                               "[Video Codec]\nSort=1\ncmd=-c:v\nList=0\nReadOnly=1\nCaption=MPEG-4\nValue=mpeg4\n";
    w.dir.write(QStringLiteral("Profiles/Shared.apf"), profile);
    w.ui.named<QComboBox>("cmbProfile")->addItem(QStringLiteral("Shared"));

    QVERIFY(w.chooseProfile(QStringLiteral("Shared")));
    const QString path = QDir::toNativeSeparators(w.dir.profileFolder() + QStringLiteral("Shared.apf"));
    QCOMPARE(w.desktop.messages.size(), 1);
    QCOMPARE(w.desktop.messages[0].icon, Desktop::Icon::Warning);
    QCOMPARE(w.desktop.messages[0].text,
             QStringLiteral("The profile \"%1\" is damaged: its parameter \"Type\" cannot be used because its value "
                            "\"%2\" is not an output type: a type is 1 to 10 letters and digits, such as \"mp4\".")
                 .arg(path, QString::fromUtf8(type)));
    QCOMPARE(w.form->profileExt(), QStringLiteral(".avi"));
    w.addTask(clip, QStringLiteral("00:00:01"));

    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QVERIFY(w.isIdle());
    QCOMPARE(w.status(0), QStringLiteral("OK"));
    QCOMPARE(w.desktop.messages.size(), 2);
    QVERIFY2(w.desktop.messages[1].text.startsWith(
                 QStringLiteral("The profile \"%1\" cannot be used: its parameter \"Type\" is broken.\nIts value")
                     .arg(path)),
             qPrintable(w.desktop.messages[1].text));
    QVERIFY(w.desktop.messages[1].text.endsWith(QStringLiteral("No file was converted.")));
    QCOMPARE(QDir(victim).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(w.outputFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(w.dir.profileFolder()).entryList(QDir::Files), QStringList{QStringLiteral("Shared.apf")});
    QCOMPARE(w.dir.read(QStringLiteral("Profiles/Shared.apf")), profile);
}

// A task whose output name would leave the output folder, put in the list
// past every check where names come in, fails without a run and says why;
// the batch goes on with the next task.
void TestBatch::outputNameLeavingTheFolderFails()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    ltvItemData climbing;
    climbing.FileName = w.dir.path() + QStringLiteral("clip.avi");
    climbing.Status = QStringLiteral("OK");
    climbing.OutputName = QStringLiteral("../victim/pwned");
    climbing.Duration = climbing.ClipLength = QStringLiteral("00:00:10");
    w.form->tasks().append(climbing);
    w.addTask(w.dir.path() + QStringLiteral("fine.avi"), QStringLiteral("00:00:10"));

    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY(w.isIdle());
    QCOMPARE(w.status(0), QStringLiteral("Failed"));
    QCOMPARE(w.status(1), QStringLiteral("Complete"));
    const QList<QStringList> runs = w.batchEncoderRuns();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].last(), w.outputFolder() + QStringLiteral("fine.avi"));
    QVERIFY2(w.form->tasks().log(0).contains("The output name \"../victim/pwned\" is not a file name of its own"),
             w.form->tasks().log(0).constData());
    QCOMPARE(w.desktop.messages.size(), 1);
    QVERIFY(
        w.desktop.messages[0].text.startsWith(QStringLiteral("The coversion is completed, but 1 of 2 files failed.")));
}

void TestBatch::endOfBatchActions_data()
{
    QTest::addColumn<bool>("turnOff");
    QTest::addColumn<bool>("exit");
    QTest::addColumn<bool>("openDir");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("closed");

    const QString complete = QStringLiteral("message Complete: The coversion is completed successfully.");
    QTest::addRow("turn off and exit") << true << true << true << QStringList{QStringLiteral("power off")} << true;
    QTest::addRow("turn off") << true << false << false << QStringList{QStringLiteral("power off")} << true;
    QTest::addRow("exit") << false << true << true << QStringList() << true;
    QTest::addRow("open folder") << false << false << true << QStringList{complete, QStringLiteral("open OUTPUT")}
                                 << false;
    QTest::addRow("nothing") << false << false << false << QStringList{complete} << false;
}

void TestBatch::endOfBatchActions()
{
    QFETCH(bool, turnOff);
    QFETCH(bool, exit);
    QFETCH(bool, openDir);
    QFETCH(QStringList, events);
    QFETCH(bool, closed);

    OrderedDesktop desktop;
    ProgramDir dir;
    dir.installFakeEncoder(WindowFixture::fixtureFile(QStringLiteral("batch/fake_encoder.sh")));
    QDir().mkpath(dir.path() + QStringLiteral("out"));
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    // The folder is opened as typed, without the separator the output
    // paths get.
    const QString typed = dir.path() + QStringLiteral("out");
    ui.named<QLineEdit>("edtOutputdir")->setText(typed);
    form.settingForm()->chkTurnoff->setChecked(turnOff);
    form.settingForm()->chkExit->setChecked(exit);
    form.settingForm()->chkOpenDir->setChecked(openDir);
    ltvItemData task;
    task.FileName = dir.path() + QStringLiteral("clip.avi");
    task.OutputName = QStringLiteral("clip");
    task.Duration = task.ClipLength = QStringLiteral("00:00:10");
    form.tasks().append(task);

    QVERIFY(WindowFixture::click(ui.named<PictureButton>("imgStart")));
    QTRY_COMPARE(CellText(ui.named<QTreeView>("ltvTask"), 0, 3), QStringLiteral("Complete"));
    QTRY_VERIFY(!form.driver().IsBusy());
    events.replaceInStrings(QStringLiteral("OUTPUT"), typed);
    QCOMPARE(desktop.events, events);
    QCOMPARE(form.isVisible(), !closed);
    // Closing saves the preferences.
    QCOMPARE(dir.read(QStringLiteral("Preferences.ini")).contains("Auto Open Dir="), closed);
    QVERIFY(!ui.named<QTimer>("timerTime")->isActive());
    // A batch that closes the window leaves its progress on view until the
    // program ends; otherwise the settings come back.
    QCOMPARE(form.driver().RunState(), closed ? BatchState::Running : BatchState::Idle);
    QCOMPARE(ui.named<QFrame>("panBottomCenter")->isVisibleTo(&form), !closed);
}

// "Open the output directory" on a desktop without a file manager: after
// the completion message, a message that says the folder could not be
// opened and names it.
void TestBatch::outputFolderThatCannotBeOpened()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    w.desktop.canOpen = false;
    w.form->settingForm()->chkOpenDir->setChecked(true);
    w.addTask(w.dir.path() + QStringLiteral("clip.avi"), QStringLiteral("00:00:10"));

    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY(w.isIdle());
    QCOMPARE(w.status(0), QStringLiteral("Complete"));
    QCOMPARE(w.desktop.opened, QList<QUrl>{QUrl::fromLocalFile(w.outputFolder())});
    QCOMPARE(w.desktop.messageTexts(),
             (QStringList{QStringLiteral("The coversion is completed successfully."),
                          QStringLiteral("The output directory \"%1\" could not be opened: this desktop has no "
                                         "program set up to show folders.")
                              .arg(w.outputFolder())}));
    QCOMPARE(w.desktop.messages[1].owner, w.form.get());
}

void TestBatch::clockEstimatesRemainingTime()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    BatchPanel& panel = w.form->batchPanel();
    w.ui.named<QProgressBar>("pgbTotal")->setValue(0);
    panel.showClock(12);
    QCOMPARE(w.ui.named<QLabel>("labElapsed")->text(), QStringLiteral("00:00:12"));
    QCOMPARE(w.ui.named<QLabel>("labRemaining")->text(), QStringLiteral("00:00:00"));

    w.ui.named<QProgressBar>("pgbTotal")->setValue(25);
    panel.showClock(30);
    QCOMPARE(w.ui.named<QLabel>("labElapsed")->text(), QStringLiteral("00:00:30"));
    QCOMPARE(w.ui.named<QLabel>("labRemaining")->text(), QStringLiteral("00:01:30"));

    // Without progress there is no pace: the last estimate stays.
    w.ui.named<QProgressBar>("pgbTotal")->setValue(0);
    panel.showClock(31);
    QCOMPARE(w.ui.named<QLabel>("labRemaining")->text(), QStringLiteral("00:01:30"));

    w.ui.named<QProgressBar>("pgbTotal")->setValue(100);
    panel.showClock(3725);
    QCOMPARE(w.ui.named<QLabel>("labElapsed")->text(), QStringLiteral("01:02:05"));
    QCOMPARE(w.ui.named<QLabel>("labRemaining")->text(), QStringLiteral("00:00:00"));
}

void TestBatch::closingWindowStopsBatch()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    w.addTask(w.dir.path() + QStringLiteral("slow.avi"), QStringLiteral("00:00:10"));
    w.addTask(w.dir.path() + QStringLiteral("next.avi"), QStringLiteral("00:00:10"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY(!w.dir.read(QStringLiteral("encoder.pid")).isEmpty());
    const qint64 pid = w.dir.read(QStringLiteral("encoder.pid")).trimmed().toLongLong();
    QVERIFY(ProcessExists(pid));

    QVERIFY(w.form->close());
    QVERIFY(!w.form->isVisible());
    QCOMPARE(w.status(0), QStringLiteral("Stop"));
    QVERIFY(w.dir.read(QStringLiteral("Preferences.ini")).contains("Auto Open Dir="));
    QTRY_VERIFY(!ProcessExists(pid));
    QVERIFY(!w.form->driver().IsBusy());
    QCOMPARE(w.form->driver().RunState(), BatchState::Idle);
    QVERIFY(!w.ui.named<QTimer>("timerTime")->isActive());
    QCOMPARE(w.status(0), QStringLiteral("Stop"));
    QCOMPARE(w.status(1), QStringLiteral("OK"));
    QCOMPARE(w.batchEncoderRuns().size(), 1);
    QVERIFY(w.desktop.messages.isEmpty());
}

// Two conversions at once: both rows run together, each with its own bar
// in its Status cell and its own status, the label names the first and
// counts the other, and the total reaches 100 % with the last of them.
void TestBatch::severalRowsAtOnce()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    PreferenceValues general = w.form->settingForm()->GeneralValues();
    general.simultaneous = 2;
    w.form->settingForm()->SetGeneralValues(general);
    // Each run reports half its clip, then all of it, and takes a moment
    // before it ends ("hold"), long enough to be seen at its end.
    SetChunks(w.dir, {"banner\n", "input\n", "time=5.00 bitrate=1k\n", "time=10.00 bitrate=1k\n"});
    w.dir.write(QStringLiteral("hold.time"), "1.5");
    w.addTask(w.dir.path() + QStringLiteral("a hold.avi"), QStringLiteral("00:00:10"));
    w.addTask(w.dir.path() + QStringLiteral("b hold.avi"), QStringLiteral("00:00:10"));
    w.addTask(w.dir.path() + QStringLiteral("c hold.avi"), QStringLiteral("00:00:10"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));

    // Each task starts once its input has been probed.
    QTRY_COMPARE(w.status(1), QStringLiteral("Converting"));
    QCOMPARE(w.status(0), QStringLiteral("Converting"));
    QCOMPARE(w.status(2), QStringLiteral("OK"));
    QCOMPARE(w.ui.named<QLabel>("labConvertingFile")->text(), QStringLiteral("a hold.avi (+1)"));
    QTreeView* list = w.ui.named<QTreeView>("ltvTask");
    QVERIFY(qobject_cast<RunningProgressDelegate*>(list->itemDelegateForColumn(3)));
    const auto bar = [list](int row) { return list->model()->index(row, 3).data(RunningProgressRole); };
    QVERIFY(bar(0).isValid() && bar(1).isValid());
    QVERIFY(!bar(2).isValid());
    // Both at their end, still running: the total counts them both.
    QTRY_VERIFY(bar(0) == QVariant(100) && bar(1) == QVariant(100));
    QCOMPARE(w.ui.named<QProgressBar>("pgbTotal")->value(), 67);
    QCOMPARE(w.ui.named<QProgressBar>("pgbCurrent")->value(), 100);
    QCOMPARE(w.status(0), QStringLiteral("Converting"));

    QTRY_COMPARE(w.status(2), QStringLiteral("Converting"));
    QTRY_VERIFY(w.isIdle());
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(w.status(row), QStringLiteral("Complete"));
        QVERIFY(!bar(row).isValid());
    }
    QCOMPARE(w.ui.named<QProgressBar>("pgbTotal")->value(), 100);
    QCOMPARE(w.ui.named<QLabel>("labTotalProgress")->text(), QStringLiteral("100%"));
    QCOMPARE(w.ui.named<QLabel>("labConvertingFile")->text(), QStringLiteral("c hold.avi"));
    QCOMPARE(w.batchEncoderRuns().size(), 3);
    QCOMPARE(w.desktop.messageTexts(), QStringList{QStringLiteral("The coversion is completed successfully.")});
}

// The bar is the view's drawing of the number the row holds.
void TestBatch::runningRowDrawsItsBar()
{
    WindowFixture w;
    w.openForBatch();
    w.addTask(w.dir.path() + QStringLiteral("clip.avi"));
    QTreeView* list = w.ui.named<QTreeView>("ltvTask");
    QAbstractItemDelegate* delegate = list->itemDelegateForColumn(3);
    QVERIFY(delegate);
    const QModelIndex status = list->model()->index(0, 3);
    const auto draw = [&](int percent) {
        w.form->tasks().setProgress(0, percent);
        QImage image(120, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.widget = list;
        option.rect = image.rect();
        delegate->paint(&painter, option, status);
        return image;
    };
    const QImage plain = draw(-1);
    const QImage empty = draw(0);
    const QImage half = draw(50);
    const QImage full = draw(100);
    QVERIFY(empty != plain);
    QVERIFY(half != empty);
    QVERIFY(full != half);
}

// With "Skip files already converted" Start passes over the tasks that are
// "Complete": they keep their rows and statuses and count in no total.
void TestBatch::skipConvertedTasks_data()
{
    QTest::addColumn<bool>("skip");
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("total");

    // 5 s of each 10 s task; with the first passed over, 5 of 10 s.
    QTest::addRow("off: every task again") << false << 2 << 75;
    QTest::addRow("on: the complete one passed over") << true << 1 << 50;
}

void TestBatch::skipConvertedTasks()
{
    QFETCH(bool, skip);
    QFETCH(int, runs);
    QFETCH(int, total);

    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.openForBatch();
    QVERIFY(!w.form->settingForm()->chkSkipConverted->isChecked());
    w.form->settingForm()->chkSkipConverted->setChecked(skip);
    SetChunks(w.dir, {"banner\n", "input\n", "time=5.00 bitrate=1k\n"});
    w.addTask(w.dir.path() + QStringLiteral("done.avi"), QStringLiteral("00:00:10"));
    w.addTask(w.dir.path() + QStringLiteral("new.avi"), QStringLiteral("00:00:10"));
    w.form->tasks().setStatus(0, TaskStatus::Complete);
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY(w.isIdle());

    QCOMPARE(w.batchEncoderRuns().size(), runs);
    QCOMPARE(w.batchEncoderRuns().last().value(2), w.dir.path() + QStringLiteral("new.avi"));
    QCOMPARE(w.rows(), 2);
    QCOMPARE(w.status(0), QStringLiteral("Complete"));
    QCOMPARE(w.status(1), QStringLiteral("Complete"));
    QCOMPARE(w.ui.named<QProgressBar>("pgbTotal")->value(), total);
    QCOMPARE(w.desktop.messageTexts(), QStringList{QStringLiteral("The coversion is completed successfully.")});
}

// With "Copy streams that already fit", a file that fits is copied and one
// that does not is converted; each row's plan shows in its status tip and
// in the Plan column, and opens its log.
void TestBatch::planIsShown()
{
    WindowFixture w;
    w.dir.copyShippedProfiles();
    w.openForBatch();
    QVERIFY(w.dir.installAdapter());
    QVERIFY(w.chooseProfile(QStringLiteral("MP4 Video (H.264 + AAC)")));
    const QString media = w.dir.path() + QStringLiteral("media/");
    QDir().mkpath(media);
    QVERIFY(TestMedia::MakeClip(media + QStringLiteral("fits.mp4"), 1, TestMedia::Kind::H264Mp4Bt709));
    QVERIFY(TestMedia::MakeClip(media + QStringLiteral("old.avi"), 1));
    QVERIFY(w.addFiles({media + QStringLiteral("fits.mp4"), media + QStringLiteral("old.avi")}));
    QVERIFY(!w.form->settingForm()->chkCopyWhenFits->isChecked());
    w.form->settingForm()->chkCopyWhenFits->setChecked(true);

    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_COMPARE_WITH_TIMEOUT(w.status(1), QStringLiteral("Complete"), ConversionTimeoutMs);
    QTRY_VERIFY(w.isIdle());
    QCOMPARE(w.status(0), QStringLiteral("Complete"));

    const QAbstractItemModel* list = w.ui.named<QTreeView>("ltvTask")->model();
    const QString copy = QStringLiteral("Copy: H.264 320x240 and AAC already fit the profile");
    QCOMPARE(list->index(0, 4).data().toString(), copy);
    QCOMPARE(list->index(0, TaskQueue::StatusColumn).data(Qt::ToolTipRole).toString(), copy);
    QCOMPARE(list->index(1, 4).data().toString(),
             QStringLiteral("Convert: the profile asks for H.264, the video is MPEG-4"));
    QVERIFY(w.form->tasks().log(0).contains("Plan: " + copy.toUtf8()));
    QVERIFY(w.form->tasks().log(0).contains("-c copy"));
    QVERIFY(!w.form->tasks().log(1).contains("-c copy"));
}

void TestBatch::estimatesAreShown_data()
{
    QTest::addColumn<QStringList>("sets");
    // The column comes into view with "Quality: Target".
    QTest::addColumn<bool>("target");
    // The estimate says the time too: it was measured on samples.
    QTest::addColumn<bool>("sampled");
    QTest::newRow("target") << QStringList{"Quality=Target"} << true << true;
    QTest::newRow("constant quality") << QStringList{"Quality=Good"} << false << true;
    QTest::newRow("bit rate") << QStringList{"Bit Rate=1000 kbps", "Audio Bitrate=128 kbps"} << false << false;
}

// Each file's estimate shows in the list's Estimate column and the batch's
// total as the total bar's tip; the log gives the real size beside it.
void TestBatch::estimatesAreShown()
{
    QFETCH(QStringList, sets);
    QFETCH(bool, target);
    QFETCH(bool, sampled);
    WindowFixture w;
    w.dir.copyShippedProfiles();
    w.openForBatch();
    QVERIFY(w.dir.installAdapter());
    QVERIFY(w.chooseProfile(QStringLiteral("MP4 Video (H.264 + AAC)")));
    const QString clip = w.dir.path() + QStringLiteral("old.avi");
    QVERIFY(TestMedia::MakeClip(clip, 1));
    QVERIFY(w.addFiles({clip}));
    auto* list = w.ui.named<QTreeView>("ltvTask");
    QVERIFY(list->isColumnHidden(TaskListBinding::EstimateColumn));
    EditedProfile& profile = w.form->editedProfile();
    for (const QString& set : std::as_const(sets) + QStringList{QStringLiteral("Encoding Speed=Ultrafast")}) {
        const QString name = set.section(u'=', 0, 0);
        for (const int group : {EditedProfile::Video, EditedProfile::Audio, EditedProfile::Advanced}) {
            if (const int row = profile.find(group, name); row >= 0)
                QVERIFY(profile.setValue(group, row, set.section(u'=', 1)));
        }
    }
    QCOMPARE(list->isColumnHidden(TaskListBinding::EstimateColumn), !target);

    // Before Start: a bit rate's size shows at once and follows the grid; a
    // constant quality's and a target's once their samples have measured
    // them, in the background.
    const auto shown = [list] { return list->model()->index(0, TaskListBinding::EstimateColumn).data().toString(); };
    const auto total = [&w] { return w.ui.named<QProgressBar>("pgbTotal")->toolTip(); };
    if (sampled) {
        QTRY_VERIFY2(shown() == TaskListBinding::MeasuringText || shown().contains(QStringLiteral(" MB")),
                     qPrintable(shown()));
        QTRY_VERIFY2_WITH_TIMEOUT(shown().contains(QStringLiteral(" MB, about ")), qPrintable(shown()),
                                  ConversionTimeoutMs);
        QVERIFY2(total().startsWith(QStringLiteral("Estimated output: ") + shown().section(u',', 0, 0)),
                 qPrintable(total()));
    } else {
        QTRY_VERIFY2(shown().endsWith(QStringLiteral(" MB")), qPrintable(shown()));
        const QString before = shown();
        QVERIFY2(total().startsWith(QStringLiteral("Estimated output: ") + before), qPrintable(total()));
        const int row = profile.find(EditedProfile::Video, QStringLiteral("Bit Rate"));
        QVERIFY(row >= 0);
        QVERIFY(profile.setValue(EditedProfile::Video, row, QStringLiteral("3000 kbps")));
        QTRY_VERIFY(shown() != before);
        QVERIFY2(shown().section(u' ', 0, 0).toDouble() > before.section(u' ', 0, 0).toDouble(), qPrintable(shown()));
        QVERIFY2(total().startsWith(QStringLiteral("Estimated output: ") + shown()), qPrintable(total()));
    }

    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_COMPARE_WITH_TIMEOUT(w.status(0), QStringLiteral("Complete"), ConversionTimeoutMs);
    QTRY_VERIFY(w.isIdle());
    const QString estimate = list->model()->index(0, TaskListBinding::EstimateColumn).data().toString();
    QVERIFY2(estimate.contains(QStringLiteral(" MB")), qPrintable(estimate));
    QCOMPARE(estimate.contains(QStringLiteral("about")), sampled);
    QVERIFY(w.ui.named<QProgressBar>("pgbTotal")
                ->toolTip()
                .startsWith(QStringLiteral("Estimated output: ") + estimate.section(u',', 0, 0)));
    const QByteArray log = w.form->tasks().log(0);
    QVERIFY2(log.contains("Output size: "), log.constData());
    // The search at Start starts from the value found before it, which
    // holds: one try.
    if (target)
        QVERIFY2(log.count("Quality: CRF ") == 1, log.constData());
}

QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
