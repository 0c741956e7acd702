// A folder of thousands of files added through the window: the list fills
// row by row while the window keeps answering, and whatever the user does
// meanwhile (remove, add more, start a batch) is done, not refused.
#include "TaskListRows.h"
#include "TestHelpers.h"
#include "WindowFixture.h"

#include "gui/window/BatchDriver.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAddQueue.h"
#include "gui/window/TaskAdding.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

// Answers a probe at once; a conversion waits until the file "go" appears
// beside it, so that a batch lasts as long as the test needs.
const QByteArray FastEncoder =
    "#!/bin/sh\n"
    "if [ \"$1\" = \"-y\" ]; then\n"
    "    while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.02; done\n"
    "    echo banner; echo input; echo 'frame=1 time=7.00 bitrate=1k'\n"
    "    exit 0\n"
    "fi\n"
    "printf \"Input #0, avi, from '%s':\\n  Duration: 00:00:07.00, start: 0.0, bitrate: 1 kb/s\\n"
    "    Stream #0:0: Video: mpeg4, yuv420p, 640x480, 25 fps\\n\" \"$2\"\n";

// A folder of `count` empty clips named with `stem` and a number, plus
// files the folder scan must pass over; the clips' paths in name order.
QStringList PlantFolder(const WindowFixture& w, const QString& name, const QString& stem, int count)
{
    const QString folder = w.dir.path() + name + u'/';
    QDir().mkpath(folder + QStringLiteral("sub"));
    QStringList clips;
    for (int i = 0; i < count; ++i) {
        clips << folder + stem + QStringLiteral(" %1.avi").arg(i, 4, 10, QLatin1Char('0'));
        QFile(clips.last()).open(QIODevice::WriteOnly);
    }
    for (const char* other : {"notes.txt", "clip.mkv", "sub/inner.avi"})
        QFile(folder + QString::fromLatin1(other)).open(QIODevice::WriteOnly);
    return clips;
}

} // namespace

class TestFaultsAdding : public QObject
{
    Q_OBJECT

private slots:
    void bigFolderFillsWhileWindowAnswers();
    void userActsWhileFolderIsAdded();
    void clearStopsAFolderBeingAdded();
};

void TestFaultsAdding::clearStopsAFolderBeingAdded()
{
    WindowFixture w;
    w.dir.installFakeEncoder(FastEncoder);
    w.openForBatch();
    PlantFolder(w, QStringLiteral("many"), QStringLiteral("c"), 300);
    DropPaths(w.form->addQueue(), {w.dir.path() + QStringLiteral("many")});
    QTRY_VERIFY(w.rows() >= 1);
    QVERIFY(w.trigger(w.ui.named<QAction>("actClear")));
    QCOMPARE(w.rows(), 0);
    for (int turn = 0; turn < 10; ++turn) {
        QVERIFY(WindowAnswers(w.form.get()));
        QCOMPARE(w.rows(), 0);
    }
    QVERIFY(!w.ui.named<QAction>("actStart")->isEnabled());
}

void TestFaultsAdding::bigFolderFillsWhileWindowAnswers()
{
    WindowFixture w;
    w.dir.installFakeEncoder(FastEncoder);
    w.openForBatch();
    const QStringList clips = PlantFolder(w, QStringLiteral("many"), QStringLiteral("clip"), 2000);
    QSignalSpy drained(&w.form->addQueue(), &TaskAddQueue::drained);

    QVERIFY(!w.ui.named<QAction>("actStart")->isEnabled());
    DropPaths(w.form->addQueue(), {w.dir.path() + QStringLiteral("many")});
    QVERIFY(w.rows() < clips.size());
    // The list grows while the window handles its events, and the list
    // commands come on with the first row.
    QTRY_VERIFY(w.rows() > 0);
    QVERIFY(w.ui.named<QAction>("actStart")->isEnabled());
    for (int check = 0; check < 5; ++check) {
        const int before = w.rows();
        QVERIFY(WindowAnswers(w.form.get()));
        QVERIFY(w.rows() < clips.size());
        QTRY_VERIFY(w.rows() > before);
    }

    QVERIFY(drained.wait(120000));
    QCOMPARE(w.captions(), clips);
    QCOMPARE(w.text(1999, 1), QStringLiteral("00:00:07.00"));
    QCOMPARE(w.text(1999, 2), QStringLiteral(" 640x480"));
    QVERIFY(w.desktop.messages.isEmpty());
}

void TestFaultsAdding::userActsWhileFolderIsAdded()
{
    WindowFixture w;
    w.dir.installFakeEncoder(FastEncoder);
    w.openForBatch();
    const QStringList first = PlantFolder(w, QStringLiteral("first"), QStringLiteral("a"), 40);
    const QStringList second = PlantFolder(w, QStringLiteral("second"), QStringLiteral("b"), 5);
    const QString single = w.dir.path() + QStringLiteral("single.avi");
    QFile(single).open(QIODevice::WriteOnly);

    w.desktop.nextFolders << w.dir.path() + QStringLiteral("first");
    QVERIFY(w.trigger(w.ui.named<QAction>("actAddDir")));
    QTRY_VERIFY(w.rows() >= 3);

    // Remove the first row, add a file through Add File and drop a second
    // folder, all while the first folder is still being added.
    w.ui.named<QTreeView>("ltvTask")->clearSelection();
    SelectRow(w.ui.named<QTreeView>("ltvTask"), 0, true);
    QVERIFY(w.trigger(w.ui.named<QAction>("actRemove")));
    // The file chosen takes its turn behind the folder's files.
    w.desktop.nextOpenFiles << QStringList{single};
    QVERIFY(w.trigger(w.ui.named<QAction>("actAddFile")));
    DropPaths(w.form->addQueue(), {w.dir.path() + QStringLiteral("second")});
    QVERIFY(w.rows() < first.size() + second.size());

    // A batch over the rows there are; the files still arriving join it,
    // behind them, in their order, while the window keeps answering.
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QVERIFY(w.form->driver().IsBusy());
    const QStringList before = w.captions();
    QVERIFY(WindowAnswers(w.form.get()));
    QTRY_COMPARE_WITH_TIMEOUT(w.rows(), first.size() - 1 + 1 + second.size(), 60000);
    QStringList expected = before;
    for (const QString& clip : first + QStringList{single} + second) {
        if (clip != first.first() && !expected.contains(clip))
            expected << clip;
    }
    QCOMPARE(w.captions(), expected);
    QVERIFY(!w.captions().contains(first.first()));

    QVERIFY(QFile(w.dir.path() + QStringLiteral("go")).open(QIODevice::WriteOnly));
    QTRY_VERIFY_WITH_TIMEOUT(!w.form->driver().IsBusy(), 60000);
    QCOMPARE(w.desktop.messageTexts(), QStringList{QStringLiteral("The coversion is completed successfully.")});
    for (int row = 0; row < w.rows(); ++row)
        QCOMPARE(w.status(row), QStringLiteral("Complete"));
}

QTEST_MAIN(TestFaultsAdding)
#include "tst_faults_adding.moc"
