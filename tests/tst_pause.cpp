// Pausing a batch: the engine's pause and resume against a fake encoder
// (the clock held, the statuses, stop and abandon while paused), and the
// real adapter with ffmpeg under it held still while paused.
#include "ProcessGroup.h"
#include "ProgramDir.h"
#include "TestMedia.h"

#include "core/conversion/BatchEngine.h"
#include "core/conversion/EncoderCommand.h"
#include "core/conversion/EncoderProcess.h"
#include "core/tasks/TaskRecord.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Prints a banner, the input's description, then one progress line every
// 0.1 s for as many steps as the file "steps" beside it says, and ends well.
const QByteArray SteppingEncoder = R"(#!/bin/sh
here=$(dirname "$0")
echo $$ > "$here/encoder.pid"
echo "fake encoder version 1"
echo "  Duration: 00:00:10.00, start: 0.000000, bitrate: 1000 kb/s"
steps=$(cat "$here/steps")
i=0
while [ $i -lt $steps ]; do
    sleep 0.1
    i=$((i + 1))
    echo "frame=$i fps=0.0 q=2.0 size=1kB time=00:00:0$((i * 9 / steps)).00 bitrate=1.0kbits/s speed=1x"
done
exit 0
)";

// What /proc tells of a process: its state letter and the processor time it
// has used (user and system, in clock ticks); nullopt once it is gone.
struct ProcessReading {
    char state;
    qint64 cpuTicks;
};

std::optional<ProcessReading> ReadProcess(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    // The command name, in parentheses, may hold blanks; the fields after
    // it are plain: state, ppid, ... utime is the 14th field, stime the 15th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13 || fields.at(0).isEmpty())
        return std::nullopt;
    const char state = fields.at(0).at(0);
    if (state == 'Z' || state == 'X')
        return std::nullopt;
    return ProcessReading{state, fields.at(11).toLongLong() + fields.at(12).toLongLong()};
}

qint64 ParentOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
}

// The first living child of `parent` whose command name is `name`, or -1.
qint64 ChildNamed(qint64 parent, const QByteArray& name)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || ParentOf(pid) != parent)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name && ReadProcess(pid))
            return pid;
    }
    return -1;
}

ltvItemData Task(const QString& path)
{
    ltvItemData task;
    const QString ten = QStringLiteral("00:00:10.00");
    const QString zero = QStringLiteral("00:00:00.0");
    SetTaskField(task, -1, path);
    SetTaskField(task, 0, ten);
    SetTaskField(task, 2, QStringLiteral("OK"));
    SetTaskField(task, 3, QStringLiteral("clip"));
    SetTaskField(task, 4, QStringLiteral(".avi"));
    SetTaskField(task, 5, zero);
    SetTaskField(task, 6, ten);
    SetTaskField(task, 7, ten);
    SetTaskField(task, 8, zero);
    SetTaskField(task, 9, ten);
    return task;
}

// An engine with the stepping encoder, its statuses and end written down.
struct Rig {
    ProgramDir dir;
    BatchEngine engine;
    QStringList statuses;
    int outputChunks = 0;
    std::optional<BatchOutcome> outcome;

    explicit Rig(int steps)
    {
        dir.installFakeEncoder(SteppingEncoder);
        dir.write(QStringLiteral("steps"), QByteArray::number(steps));
        QDir().mkpath(dir.path() + QStringLiteral("out"));
        dir.write(QStringLiteral("clip.avi"), "x");
        QObject::connect(&engine, &BatchEngine::statusChanged, &engine,
                         [this](int, TaskStatus status) { statuses << TaskStatusText(status); });
        QObject::connect(&engine, &BatchEngine::encoderOutput, &engine, [this] { ++outputChunks; });
        QObject::connect(&engine, &BatchEngine::batchFinished, &engine,
                         [this](const BatchOutcome& end) { outcome = end; });
    }
    Q_DISABLE_COPY_MOVE(Rig)

    bool start()
    {
        BatchPlan plan;
        plan.tasks = {Task(dir.path() + QStringLiteral("clip.avi"))};
        plan.encoderPath = dir.encoderPath();
        plan.outputFolder = dir.path() + QStringLiteral("out");
        plan.profileExt = QStringLiteral(".avi");
        return engine.start(plan);
    }

    // Starts the batch and pauses it once the encoder is at work, its whole
    // group held; the encoder's process id, or 0 when it got no further.
    qint64 startAndHold()
    {
        if (!start() || !QTest::qWaitFor([this] { return outputChunks >= 3; }, 5000))
            return 0;
        const qint64 pid = encoderPid();
        if (!engine.pause() || !QTest::qWaitFor([pid] { return ProcessGroup::IsHeld(pid); }, 5000))
            return 0;
        return pid;
    }

    qint64 encoderPid() const { return dir.read(QStringLiteral("encoder.pid")).trimmed().toLongLong(); }
};

// Waits, with the event loop running, until `ms` have passed since `since`.
bool WaitUntil(const QElapsedTimer& since, qint64 ms)
{
    return QTest::qWaitFor([&] { return since.elapsed() >= ms; }, int(ms) + 5000);
}

} // namespace

class TestPause : public QObject
{
    Q_OBJECT

private slots:
    void pauseHoldsTheRunAndTheClock();
    void stopOrAbandonWhilePaused_data();
    void stopOrAbandonWhilePaused();
    void nothingToPause();
    void endDuringPauseTakenUpAtResume();
    void adapterAndFfmpegHoldStill();
};

void TestPause::pauseHoldsTheRunAndTheClock()
{
    Rig rig(40);
    QElapsedTimer wall;
    wall.start();
    QVERIFY(rig.start());
    QTRY_VERIFY(rig.outputChunks >= 3);
    const qint64 pid = rig.encoderPid();

    QVERIFY(rig.engine.pause());
    QCOMPARE(rig.engine.state(), BatchState::Paused);
    QCOMPARE(rig.statuses.last(), QStringLiteral("Paused"));
    QVERIFY(!rig.engine.pause());
    QTRY_VERIFY(ProcessGroup::IsHeld(pid));

    // Output already on its way may still arrive; after that, nothing.
    QElapsedTimer pause;
    pause.start();
    QVERIFY(WaitUntil(pause, 500));
    const ClockReading held = rig.engine.clock();
    const int chunks = rig.outputChunks;
    const qint64 ticks = ProcessGroup::CpuTicks(pid);
    QVERIFY(WaitUntil(pause, 2600));
    QCOMPARE(ProcessGroup::CpuTicks(pid), ticks);
    const ClockReading later = rig.engine.clock();
    QCOMPARE(later.elapsedSeconds, held.elapsedSeconds);
    QCOMPARE(later.remainingSeconds, held.remainingSeconds);
    QCOMPARE(rig.outputChunks, chunks);
    QVERIFY(ProcessGroup::IsHeld(pid));

    QVERIFY(rig.engine.resume());
    QVERIFY(!rig.engine.resume());
    QCOMPARE(rig.engine.state(), BatchState::Running);
    QCOMPARE(rig.statuses.last(), QStringLiteral("Converting"));
    QTRY_VERIFY(rig.outputChunks > chunks);

    QTRY_VERIFY_WITH_TIMEOUT(rig.outcome.has_value(), 15000);
    QCOMPARE(rig.outcome->end, BatchEnd::Completed);
    QCOMPARE(rig.statuses, (QStringList{"Converting", "Paused", "Converting", "Complete"}));
    // The pause of over two seconds is not in the elapsed time.
    QVERIFY2(
        rig.engine.clock().elapsedSeconds * 1000 <= wall.elapsed() - 2000,
        qPrintable(QStringLiteral("%1 s elapsed of %2 ms").arg(rig.engine.clock().elapsedSeconds).arg(wall.elapsed())));
}

void TestPause::stopOrAbandonWhilePaused_data()
{
    QTest::addColumn<bool>("abandon");
    QTest::addRow("stop") << false;
    QTest::addRow("abandon, as closing the window does") << true;
}

void TestPause::stopOrAbandonWhilePaused()
{
    QFETCH(bool, abandon);
    Rig rig(300);
    const qint64 pid = rig.startAndHold();
    QVERIFY(pid > 0);

    QElapsedTimer ending;
    ending.start();
    if (abandon) {
        rig.engine.abandon();
        QCOMPARE(rig.engine.state(), BatchState::Idle);
    } else {
        rig.engine.stop();
        QCOMPARE(rig.engine.state(), BatchState::StopRequested);
        QTRY_VERIFY(rig.outcome.has_value());
        QCOMPARE(rig.outcome->end, BatchEnd::Stopped);
    }
    QCOMPARE(rig.statuses, (QStringList{"Converting", "Paused", "Stop"}));
    // The encoder was let go on and asked to end, which it did at once,
    // without waiting to be killed.
    QTRY_VERIFY(!ReadProcess(pid));
    QTRY_VERIFY(!rig.engine.isBusy());
    QVERIFY2(ending.elapsed() < 2500, qPrintable(QString::number(ending.elapsed())));
    QVERIFY(!rig.outcome || !abandon);
}

void TestPause::nothingToPause()
{
    Rig rig(1);
    QVERIFY(!rig.engine.pause());
    QVERIFY(!rig.engine.resume());
    QVERIFY(rig.statuses.isEmpty());
    QCOMPARE(rig.engine.state(), BatchState::Idle);
}

// A run that ends while the batch is paused (here: killed from outside while
// held) is not taken up then, so that nothing starts during the pause; the
// batch must go on from it once resumed, not wait forever for an end that
// has already come.
void TestPause::endDuringPauseTakenUpAtResume()
{
    Rig rig(300);
    const qint64 pid = rig.startAndHold();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(-pid_t(pid), SIGKILL), 0);
    QTRY_VERIFY(ProcessGroup::Members(pid).isEmpty());
    QElapsedTimer pause;
    pause.start();
    QVERIFY(WaitUntil(pause, 500));
    QCOMPARE(rig.engine.state(), BatchState::Paused);
    QVERIFY(!rig.outcome);

    QVERIFY(rig.engine.resume());
    QTRY_VERIFY(rig.outcome.has_value());
    QCOMPARE(rig.outcome->end, BatchEnd::Completed);
    QCOMPARE(rig.outcome->failedCount, 1);
    QCOMPARE(rig.statuses, (QStringList{"Converting", "Paused", "Converting", "Failed"}));
}

// The adapter puts ffmpeg nowhere else than in its own process group, so a
// pause of the run holds ffmpeg as much as the adapter: neither uses any
// processor time until it is resumed.
void TestPause::adapterAndFfmpegHoldStill()
{
    ProgramDir dir;
    QVERIFY(dir.installAdapter());
    const QString input = dir.path() + QStringLiteral("long.avi");
    QVERIFY(TestMedia::MakeClip(input, 30));
    EncoderProcess encoder;
    QSignalSpy finished(&encoder, &EncoderProcess::finished);
    // Work enough to keep ffmpeg busy for many seconds.
    QVERIFY(encoder.start(dir.encoderPath(),
                          ConvertCommand(input, QStringLiteral(" -vf scale=1920:1080 -c:v mpeg4 -q:v 1 -an"),
                                         dir.path() + QStringLiteral("out.avi"))));

    qint64 adapter = -1;
    qint64 ffmpeg = -1;
    QTRY_VERIFY((adapter = ChildNamed(getpid(), "wmaspi.dll")) > 0);
    QTRY_VERIFY((ffmpeg = ChildNamed(adapter, "ffmpeg")) > 0);
    QTRY_VERIFY(ReadProcess(ffmpeg) && ReadProcess(ffmpeg)->cpuTicks > 0);
    QVERIFY2(finished.isEmpty(), "the conversion ended before it could be paused");
    ProcessGroup::Member member;

    QVERIFY(encoder.pause());
    QVERIFY(encoder.isPaused());
    QVERIFY(ProcessGroup::ReadMember(ffmpeg, member) && member.group == adapter);
    QTRY_VERIFY(ProcessGroup::IsHeld(adapter));
    const qint64 adapterTicks = ReadProcess(adapter)->cpuTicks;
    const qint64 ffmpegTicks = ReadProcess(ffmpeg)->cpuTicks;
    QElapsedTimer pause;
    pause.start();
    QVERIFY(WaitUntil(pause, 1500));
    QCOMPARE(ReadProcess(adapter)->cpuTicks, adapterTicks);
    QCOMPARE(ReadProcess(ffmpeg)->cpuTicks, ffmpegTicks);
    QVERIFY(finished.isEmpty());

    QVERIFY(encoder.resume());
    QTRY_VERIFY(ProcessGroup::IsRunning(adapter));
    QTRY_VERIFY(ReadProcess(ffmpeg)->cpuTicks > ffmpegTicks);

    // Stop while paused: both are let go on so that they can end.
    QVERIFY(encoder.pause());
    QTRY_VERIFY(ProcessGroup::IsHeld(adapter));
    encoder.stop();
    QTRY_VERIFY(!finished.isEmpty());
    QTRY_VERIFY(!ReadProcess(ffmpeg));
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("out.avi")));
}

QTEST_GUILESS_MAIN(TestPause)
#include "tst_pause.moc"
