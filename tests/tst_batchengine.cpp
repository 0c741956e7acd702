// The batch engine on its own, without any window: the order of what it
// reports, progress, failures, stopping, launch failures, abandoning a
// batch and the naming of outputs, against a fake encoder.
#include "ProgramDir.h"

#include "core/conversion/BatchEngine.h"
#include "core/conversion/EncoderProcess.h"
#include "core/conversion/QueueFollowing.h"
#include "core/conversion/SimultaneousRuns.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace {

constexpr int EncoderChunk = 4095;
const QString Zero = QStringLiteral("00:00:00.0");

QByteArray Fixture(const QString& name)
{
    QFile file(QStringLiteral(FW_FIXTURES_DIR "/batch/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ProcessExists(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// The state letter of a process as /proc shows it ('T' for stopped); 0 for
// a process that is gone.
char ProcessState(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    // The name in parentheses may hold blanks; the state follows it.
    const qsizetype end = stat.lastIndexOf(')');
    return end > 0 && end + 2 < stat.size() ? stat.at(end + 2) : 0;
}

// A task as adding a probed file leaves it; `clipLength` empty means the
// whole source.
ltvItemData Task(const QString& path, const QString& duration, const QString& clipStart = Zero,
                 const QString& clipLength = QString())
{
    ltvItemData task;
    SetTaskField(task, -1, path);
    SetTaskField(task, 0, duration);
    SetTaskField(task, 2, QStringLiteral("OK"));
    SetTaskField(task, 3, QFileInfo(path).completeBaseName());
    SetTaskField(task, 4, QStringLiteral(".avi"));
    SetTaskField(task, 5, Zero);
    SetTaskField(task, 6, duration);
    SetTaskField(task, 7, clipLength.isEmpty() ? duration : clipLength);
    SetTaskField(task, 8, clipStart);
    SetTaskField(task, 9, duration);
    return task;
}

QString EndName(BatchEnd end)
{
    switch (end) {
    case BatchEnd::Completed:
        return QStringLiteral("Completed");
    case BatchEnd::Stopped:
        return QStringLiteral("Stopped");
    case BatchEnd::LaunchFailed:
        return QStringLiteral("LaunchFailed");
    }
    return QString();
}

// An engine over a temporary program directory with the fake encoder,
// everything it reports written down as one line per event.
struct Rig {
    ProgramDir dir;
    BatchEngine engine;
    QStringList events;
    QStringList outputs;
    QMap<int, QByteArray> encoderOutput;
    QMap<int, QStringList> decisions;
    std::optional<BatchOutcome> outcome;
    // Called with every event as it happens, to act from inside a report.
    std::function<void(const QString&)> onEvent;

    Rig()
    {
        dir.installFakeEncoder(Fixture(QStringLiteral("fake_encoder.sh")));
        QDir().mkpath(outputFolder());
        QObject::connect(&engine, &BatchEngine::taskStarted, &engine,
                         [this](int index, const QString& fileName, const QString& output, const QStringList& told) {
                             outputs << output;
                             decisions[index] = told;
                             record(QStringLiteral("started %1 %2 -> %3")
                                        .arg(index)
                                        .arg(QFileInfo(fileName).fileName(), QFileInfo(output).fileName()));
                         });
        QObject::connect(&engine, &BatchEngine::statusChanged, &engine, [this](int index, TaskStatus status) {
            record(QStringLiteral("status %1 %2").arg(index).arg(TaskStatusText(status)));
        });
        QObject::connect(&engine, &BatchEngine::progress, &engine, [this](int current, int total) {
            record(QStringLiteral("progress %1 %2").arg(current).arg(total));
        });
        QObject::connect(&engine, &BatchEngine::encoderOutput, &engine, [this](int index, const QByteArray& chunk) {
            encoderOutput[index] += chunk;
            if (onEvent)
                onEvent(QStringLiteral("output %1").arg(index));
        });
        QObject::connect(&engine, &BatchEngine::taskFinished, &engine, [this](int index, TaskStatus status) {
            record(QStringLiteral("finished %1 %2").arg(index).arg(TaskStatusText(status)));
        });
        QObject::connect(&engine, &BatchEngine::batchFinished, &engine, [this](const BatchOutcome& end) {
            outcome = end;
            record(QStringLiteral("batch %1 %2 of %3").arg(EndName(end.end)).arg(end.failedCount).arg(end.taskCount));
        });
    }
    Q_DISABLE_COPY_MOVE(Rig)

    void record(const QString& event)
    {
        events << event;
        if (onEvent)
            onEvent(event);
    }

    // Typed without a trailing separator, as a user may.
    QString outputFolder() const { return dir.path() + QStringLiteral("out"); }
    QString input(const QString& name) const { return dir.path() + name; }

    // Tasks of empty input files at these names under the folder, their
    // folders made; none when a file cannot be made.
    QList<ltvItemData> tasksOfEmptyFiles(const QStringList& names) const
    {
        QList<ltvItemData> tasks;
        for (const QString& name : names) {
            const QString path = input(name);
            if (!QDir().mkpath(QFileInfo(path).path()) || !QFile(path).open(QIODevice::WriteOnly))
                return {};
            tasks << Task(path, QStringLiteral("00:00:10"));
        }
        return tasks;
    }

    BatchPlan plan(const QList<ltvItemData>& tasks) const
    {
        BatchPlan plan;
        plan.tasks = tasks;
        plan.encoderPath = dir.encoderPath();
        plan.options = QStringLiteral(" -c:v mpeg4");
        plan.outputFolder = outputFolder();
        plan.profileExt = QStringLiteral(".avi");
        return plan;
    }

    // Makes the fake encoder write exactly these chunks, one per read: each
    // is padded in front to the size of one read.
    void setChunks(const QList<QByteArray>& chunks) const
    {
        for (int i = 0; i < chunks.size(); ++i) {
            const QByteArray& text = chunks.at(i);
            dir.write(QStringLiteral("chunks/%1").arg(i, 2, 10, QLatin1Char('0')),
                      QByteArray(EncoderChunk - text.size(), '#') + text);
        }
    }

    // The argument lists of the encoder runs so far, in order.
    QList<QStringList> runs() const
    {
        QList<QStringList> result;
        QStringList current;
        for (const QString& line : QString::fromUtf8(dir.read(QStringLiteral("runs.log"))).split(u'\n')) {
            if (line == QStringLiteral("----")) {
                result.append(current);
                current.clear();
            } else if (!line.isEmpty()) {
                current.append(line);
            }
        }
        return result;
    }

    // The process ids of the encoder runs so far, in the order they began,
    // and how many runs there were at most at one time.
    QList<qint64> encoderPids() const
    {
        QList<qint64> pids;
        for (const QString& line : QString::fromUtf8(dir.read(QStringLiteral("spans.log"))).split(u'\n')) {
            if (line.contains(QStringLiteral(" start ")))
                pids << line.section(u' ', 0, 0).toLongLong();
        }
        return pids;
    }
    int mostRunsAtOnce() const
    {
        int now = 0;
        int most = 0;
        for (const QString& line : QString::fromUtf8(dir.read(QStringLiteral("spans.log"))).split(u'\n')) {
            if (line.contains(QStringLiteral(" start ")))
                most = std::max(most, ++now);
            else if (line.endsWith(QStringLiteral(" end")))
                --now;
        }
        return most;
    }

    QStringList eventsStartingWith(const QStringList& kinds) const
    {
        QStringList picked;
        for (const QString& event : events) {
            for (const QString& kind : kinds) {
                if (event.startsWith(kind + u' '))
                    picked << event;
            }
        }
        return picked;
    }
};

} // namespace

class TestBatchEngine : public QObject
{
    Q_OBJECT

private slots:
    void eventsInOrder();
    void batchFollowsTheList();
    void progressArithmetic_data();
    void progressArithmetic();
    void lengthFromOutput();
    void failingTaskIsCounted();
    void stop_data();
    void stop();
    void launchFailure_data();
    void launchFailure();
    void abandon();
    void busyUntilTheLastEncoderHasEnded();
    void outputsNeverCollide_data();
    void outputsNeverCollide();
    void clockKeepsLastEstimate();
    void severalAtOnce_data();
    void severalAtOnce();
    void stopWithSeveralRunning();
    void pauseWithSeveralRunning();
    void passingOver_data();
    void passingOver();
    void automaticCount_data();
    void automaticCount();
    void framesTooLarge_data();
    void framesTooLarge();
    void choosesByInput();
    void soundOnlyIsNotProbed();
    void stopWhileProbing_data();
    void stopWhileProbing();
};

void TestBatchEngine::eventsInOrder()
{
    Rig rig;
    QVERIFY(!rig.engine.start(rig.plan({})));
    QVERIFY(rig.events.isEmpty());

    const QByteArray progress = "frame=9 time=5.00 bitrate=1k\n";
    rig.setChunks({"banner\n", "input\n", progress});
    // The first task is cut: from 1.5 s, 12.5 s long.
    BatchPlan plan = rig.plan({Task(rig.input(QStringLiteral("a.avi")), QStringLiteral("00:00:20"),
                                    QStringLiteral("00:00:01.5"), QStringLiteral("00:00:12.5")),
                               Task(rig.input(QStringLiteral("b.avi")), QStringLiteral("00:00:10")),
                               Task(rig.input(QStringLiteral("c.avi")), QStringLiteral("00:00:10"))});
    QVERIFY(rig.engine.start(plan));
    QCOMPARE(rig.engine.state(), BatchState::Running);
    QVERIFY(rig.engine.isBusy());
    QVERIFY(!rig.engine.start(plan));
    QTRY_VERIFY(rig.outcome.has_value());
    QCOMPARE(rig.engine.state(), BatchState::Idle);
    QVERIFY(!rig.engine.isBusy());

    // 32.5 s in all: 5 of the first 12.5 s, then the first whole and 5 of
    // the second, then two whole and 5 of the third.
    QCOMPARE(rig.events, (QStringList{
                             "started 0 a.avi -> a.avi",
                             "status 0 Converting",
                             "progress 40 15",
                             "status 0 Complete",
                             "finished 0 Complete",
                             "progress 0 15",
                             "started 1 b.avi -> b.avi",
                             "status 1 Converting",
                             "progress 50 54",
                             "status 1 Complete",
                             "finished 1 Complete",
                             "progress 0 54",
                             "started 2 c.avi -> c.avi",
                             "status 2 Converting",
                             "progress 50 85",
                             "status 2 Complete",
                             "finished 2 Complete",
                             "batch Completed 0 of 3",
                         }));
    QCOMPARE(rig.outcome->outputFolder, rig.outputFolder());

    // Every chunk reaches the listener, the ones progress skips included.
    const QByteArray printed = rig.dir.read(QStringLiteral("chunks/00")) + rig.dir.read(QStringLiteral("chunks/01")) +
                               rig.dir.read(QStringLiteral("chunks/02"));
    QCOMPARE(rig.encoderOutput.keys(), (QList<int>{0, 1, 2}));
    for (const QByteArray& output : std::as_const(rig.encoderOutput))
        QCOMPARE(output, printed);

    // The clip switches belong to the first task alone.
    const QString out = rig.outputFolder() + u'/';
    const QList<QStringList> runs = rig.runs();
    QCOMPARE(runs.size(), 3);
    QCOMPARE(runs[0], (QStringList{"-y", "-i", rig.input(QStringLiteral("a.avi")), "-c:v", "mpeg4", "-ss", "00:00:01.5",
                                   "-t", "12.5", out + QStringLiteral("a.avi")}));
    QCOMPARE(runs[1], (QStringList{"-y", "-i", rig.input(QStringLiteral("b.avi")), "-c:v", "mpeg4",
                                   out + QStringLiteral("b.avi")}));
    QCOMPARE(runs[2].last(), out + QStringLiteral("c.avi"));
}

// Each case: the tasks' durations, the chunks every run writes, and the
// progress reported, "current total", in order.
void TestBatchEngine::progressArithmetic_data()
{
    QTest::addColumn<QStringList>("durations");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("progress");

    const QStringList ten{QStringLiteral("00:00:10")};
    const QByteArray banner = "fake encoder version 1\n";
    const QByteArray input = "  Duration: 00:00:10.00, start: 0.000000, bitrate: 1000 kb/s\n";
    QTest::addRow("first two chunks never read")
        << ten << QList<QByteArray>{"time=5.00 a", "time=6.00 b", "frame=1 no progress\n"}
        << QStringList{"progress 0 0"};
    QTest::addRow("smaller value does not move back")
        << ten << QList<QByteArray>{banner, input, "time=6.00 x\n", "time=3.00 x\n"}
        << QStringList{"progress 60 60", "progress 60 60"};
    QTest::addRow("number without blank after it")
        << ten << QList<QByteArray>{banner, input, "time=4.00 x\n", "frame=9 time=12.5"}
        << QStringList{"progress 40 40", "progress 40 40"};
    QTest::addRow("clamped at 100") << ten << QList<QByteArray>{banner, input, "time=15.00 x\n"}
                                    << QStringList{"progress 100 100"};
    QTest::addRow("ties round to even down")
        << QStringList{"00:00:08"} << QList<QByteArray>{banner, input, "time=1.00 x\n"}
        << QStringList{"progress 12 12"};
    QTest::addRow("ties round to even up")
        << QStringList{"00:00:08"} << QList<QByteArray>{banner, input, "time=1.08 x\n"}
        << QStringList{"progress 14 14"};
    QTest::addRow("malformed length shows 0")
        << QStringList{"bad"} << QList<QByteArray>{banner, input, "time=1.00 x\n"} << QStringList{"progress 0 0"};
    // 5 of 40 s is 12.5 %, shown as 12; then 15 of 40 s, 37.5 %, as 38.
    QTest::addRow("completed tasks count in the total")
        << QStringList{"00:00:10", "00:00:30"} << QList<QByteArray>{banner, input, "time=5.00 x\n"}
        << QStringList{"progress 50 12", "progress 0 12", "progress 17 38"};
}

void TestBatchEngine::progressArithmetic()
{
    QFETCH(QStringList, durations);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, progress);

    Rig rig;
    rig.setChunks(chunks);
    QList<ltvItemData> tasks;
    for (int i = 0; i < durations.size(); ++i)
        tasks << Task(rig.input(QStringLiteral("clip%1.avi").arg(i)), durations[i]);
    QVERIFY(rig.engine.start(rig.plan(tasks)));
    QTRY_VERIFY(rig.outcome.has_value());
    QCOMPARE(rig.outcome->end, BatchEnd::Completed);
    QCOMPARE(rig.eventsStartingWith({QStringLiteral("progress")}), progress);
}

// A task that was never probed learns its length from the "Duration" its
// own run prints, in the input's description, before the progress.
void TestBatchEngine::lengthFromOutput()
{
    Rig rig;
    rig.setChunks({"fake encoder version 1\n", "  Duration: 00:00:10.00, start: 0.000000, bitrate: 1000 kb/s\n",
                   "time=5.00 x\n"});
    BatchPlan plan = rig.plan({Task(rig.input(QStringLiteral("clip.avi")), QString())});
    plan.lengthsFromOutput = true;
    QVERIFY(rig.engine.start(plan));
    QTRY_VERIFY(rig.outcome.has_value());
    QCOMPARE(rig.eventsStartingWith({QStringLiteral("progress")}), QStringList{"progress 50 50"});
    // No switch cuts the run short for want of a length.
    QVERIFY(!rig.runs().at(0).contains(QStringLiteral("-t")));
}

void TestBatchEngine::failingTaskIsCounted()
{
    Rig rig;
    rig.setChunks({"banner\n", "input\n", "time=5.00 x\n"});
    QVERIFY(rig.engine.start(rig.plan({Task(rig.input(QStringLiteral("good.avi")), QStringLiteral("00:00:10")),
                                       Task(rig.input(QStringLiteral("bad.avi")), QStringLiteral("00:00:10")),
                                       Task(rig.input(QStringLiteral("fine.avi")), QStringLiteral("00:00:10"))})));
    QTRY_VERIFY(rig.outcome.has_value());

    QCOMPARE(
        rig.eventsStartingWith({QStringLiteral("finished"), QStringLiteral("batch")}),
        (QStringList{"finished 0 Complete", "finished 1 Failed", "finished 2 Complete", "batch Completed 1 of 3"}));
    QCOMPARE(rig.runs().size(), 3);
    // A failed task adds nothing to the work done: the first task whole and
    // 5 s of the last make 15 of 30 s.
    QCOMPARE(rig.events.at(rig.events.size() - 4), QStringLiteral("progress 50 50"));
}

// Each case: the event from inside which Stop is asked for, and the
// statuses and runs there are by the end. "encoder ended" is the end of
// the first run, before the engine has handled it.
void TestBatchEngine::stop_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<int>("runs");

    QTest::addRow("during the second run")
        << "output 1" << QStringList{"status 0 Converting", "status 0 Complete", "status 1 Converting", "status 1 Stop"}
        << 2;
    QTest::addRow("between two runs") << "encoder ended" << QStringList{"status 0 Converting", "status 0 Stop"} << 1;
    QTest::addRow("while a task's end is reported")
        << "finished 0 Complete" << QStringList{"status 0 Converting", "status 0 Complete"} << 1;
    QTest::addRow("before the second run is launched")
        << "status 1 Converting"
        << QStringList{"status 0 Converting", "status 0 Complete", "status 1 Converting", "status 1 Stop"} << 1;
}

void TestBatchEngine::stop()
{
    QFETCH(QString, trigger);
    QFETCH(QStringList, statuses);
    QFETCH(int, runs);

    Rig rig;
    auto* encoder = rig.engine.findChild<EncoderProcess*>();
    QVERIFY(encoder);
    QObject::connect(encoder, &EncoderProcess::finished, &rig.engine,
                     [&rig] { rig.record(QStringLiteral("encoder ended")); });
    std::optional<BatchState> stateAfterStop;
    rig.onEvent = [&](const QString& event) {
        if (stateAfterStop || event != trigger)
            return;
        rig.engine.stop();
        rig.engine.stop();
        stateAfterStop = rig.engine.state();
    };
    QVERIFY(rig.engine.start(rig.plan({Task(rig.input(QStringLiteral("first.avi")), QStringLiteral("00:00:10")),
                                       Task(rig.input(QStringLiteral("slow.avi")), QStringLiteral("00:00:10")),
                                       Task(rig.input(QStringLiteral("third.avi")), QStringLiteral("00:00:10"))})));
    QTRY_VERIFY(rig.outcome.has_value());
    QCOMPARE(stateAfterStop, BatchState::StopRequested);
    QCOMPARE(rig.eventsStartingWith({QStringLiteral("status")}), statuses);
    QCOMPARE(rig.events.last(), QStringLiteral("batch Stopped 0 of 3"));
    QCOMPARE(rig.engine.state(), BatchState::Idle);
    QVERIFY(!rig.engine.isBusy());
    QCOMPARE(rig.runs().size(), runs);
    // The task after the stopped one is never touched.
    QCOMPARE(rig.events.filter(QRegularExpression(QStringLiteral("^(started|status|finished) 2 "))), QStringList());
}

void TestBatchEngine::launchFailure_data()
{
    QTest::addColumn<QByteArray>("encoder"); // empty: none at all
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("reportedAtOnce");

    QTest::addRow("missing") << QByteArray() << true << true;
    QTest::addRow("not executable") << QByteArray("#!/bin/sh\nexit 0\n") << false << true;
    // Only the system's attempt to run it shows that this one cannot run.
    QTest::addRow("bad interpreter") << QByteArray("#!/no/such/shell\n") << true << false;
}

void TestBatchEngine::launchFailure()
{
    QFETCH(QByteArray, encoder);
    QFETCH(bool, executable);
    QFETCH(bool, reportedAtOnce);

    Rig rig;
    QVERIFY(QFile::remove(rig.dir.encoderPath()));
    if (!encoder.isEmpty())
        rig.dir.installFakeEncoder(encoder);
    if (!executable)
        QVERIFY(QFile(rig.dir.encoderPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(rig.engine.start(rig.plan({Task(rig.input(QStringLiteral("one.avi")), QStringLiteral("00:00:10")),
                                       Task(rig.input(QStringLiteral("two.avi")), QStringLiteral("00:00:10"))})));
    QCOMPARE(rig.outcome.has_value(), reportedAtOnce);
    QTRY_VERIFY(rig.outcome.has_value());
    QCOMPARE(rig.events, (QStringList{"started 0 one.avi -> one.avi", "status 0 Converting", "status 0 Failed",
                                      "finished 0 Failed", "batch LaunchFailed 1 of 2"}));
    QCOMPARE(rig.engine.state(), BatchState::Idle);
    QVERIFY(!rig.engine.isBusy());
}

void TestBatchEngine::abandon()
{
    Rig rig;
    QVERIFY(rig.engine.start(rig.plan({Task(rig.input(QStringLiteral("slow.avi")), QStringLiteral("00:00:10")),
                                       Task(rig.input(QStringLiteral("next.avi")), QStringLiteral("00:00:10"))})));
    QTRY_VERIFY(rig.encoderOutput.value(0).contains("time="));
    const qint64 pid = rig.dir.read(QStringLiteral("encoder.pid")).trimmed().toLongLong();
    QVERIFY(ProcessExists(pid));

    // A new batch as soon as the abandoned run has ended: the end of that
    // run, still on its way to the engine, must not be taken for the new
    // batch's, and the abandoned batch reports nothing more.
    auto* encoder = rig.engine.findChild<EncoderProcess*>();
    QVERIFY(encoder);
    rig.setChunks({"banner\n", "input\n", "time=5.00 x\n"});
    const BatchPlan after = rig.plan({Task(rig.input(QStringLiteral("after.avi")), QStringLiteral("00:00:10"))});
    std::optional<bool> startedAfter;
    QObject::connect(encoder, &EncoderProcess::finished, &rig.engine, [&] {
        if (!startedAfter)
            startedAfter = rig.engine.start(after);
    });

    rig.events.clear();
    rig.engine.abandon();
    QCOMPARE(rig.engine.state(), BatchState::Idle);
    QCOMPARE(rig.events, QStringList{"status 0 Stop"});
    // The encoder is on its way out, and until it is gone no batch starts.
    QVERIFY(rig.engine.isBusy());
    QVERIFY(!rig.engine.start(after));
    QTRY_VERIFY(!ProcessExists(pid));
    QTRY_VERIFY(startedAfter.has_value());
    QVERIFY(*startedAfter);
    QTRY_VERIFY(rig.outcome.has_value());
    QCOMPARE(rig.events,
             (QStringList{"status 0 Stop", "started 0 after.avi -> after.avi", "status 0 Converting", "progress 50 50",
                          "status 0 Complete", "finished 0 Complete", "batch Completed 0 of 1"}));
    QVERIFY(!rig.engine.isBusy());
    QCOMPARE(rig.runs().size(), 2);
}

void TestBatchEngine::busyUntilTheLastEncoderHasEnded()
{
    Rig rig;
    QObject::connect(&rig.engine, &BatchEngine::busyChanged, &rig.engine,
                     [&rig](bool busy) { rig.record(busy ? QStringLiteral("busy") : QStringLiteral("idle")); });
    QVERIFY(rig.engine.start(rig.plan({Task(rig.input(QStringLiteral("slow.avi")), QStringLiteral("00:00:10"))})));
    QCOMPARE(rig.events.value(0), QStringLiteral("busy"));
    QTRY_VERIFY(rig.encoderOutput.value(0).contains("time="));
    const qint64 pid = rig.dir.read(QStringLiteral("encoder.pid")).trimmed().toLongLong();

    // An abandoned batch is idle at once, but busy while its encoder winds up.
    rig.events.clear();
    rig.engine.abandon();
    QCOMPARE(rig.events, QStringList{"status 0 Stop"});
    QTRY_VERIFY(!ProcessExists(pid));
    QTRY_COMPARE(rig.events, (QStringList{"status 0 Stop", "idle"}));

    // A batch that runs to its end says so after its end has been reported.
    rig.events.clear();
    rig.setChunks({"banner\n", "input\n", "time=5.00 x\n"});
    QVERIFY(rig.engine.start(rig.plan({Task(rig.input(QStringLiteral("after.avi")), QStringLiteral("00:00:10"))})));
    QTRY_COMPARE(rig.events.value(rig.events.size() - 1), QStringLiteral("idle"));
    QCOMPARE(rig.events.first(), QStringLiteral("busy"));
    QCOMPARE(rig.events.value(rig.events.size() - 2), QStringLiteral("batch Completed 0 of 1"));
    QCOMPARE(rig.events.filter(QStringLiteral("busy")).size() + rig.events.filter(QStringLiteral("idle")).size(), 2);
}

// Each case: the inputs (relative to the program directory, "out/" being
// the output folder), the overwrite choice, and the names of the outputs.
void TestBatchEngine::outputsNeverCollide_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QStringList>("outputs");

    const QStringList twoClips{"a/clip.avi", "b/clip.avi"};
    QTest::addRow("same name from two folders") << twoClips << true << QStringList{"clip.avi", "clip_2.avi"};
    QTest::addRow("same name from two folders, rename") << twoClips << false << QStringList{"clip.avi", "clip_2.avi"};
    QTest::addRow("input in the output folder") << QStringList{"out/clip.avi"} << true << QStringList{"clip_1.avi"};
    // The first task's indexed name is the second task's input, and the
    // second task's indexed name is by then the first task's output.
    QTest::addRow("indexed name is another input")
        << QStringList{"out/clip.avi", "out/clip_1.avi"} << true << QStringList{"clip_1_2.avi", "clip_1_2_2.avi"};
}

void TestBatchEngine::outputsNeverCollide()
{
    QFETCH(QStringList, inputs);
    QFETCH(bool, overwrite);
    QFETCH(QStringList, outputs);

    Rig rig;
    const QList<ltvItemData> tasks = rig.tasksOfEmptyFiles(inputs);
    QCOMPARE(tasks.size(), inputs.size());
    BatchPlan plan = rig.plan(tasks);
    plan.overwrite = overwrite;
    QVERIFY(rig.engine.start(plan));
    QTRY_VERIFY(rig.outcome.has_value());

    QStringList expected;
    for (const QString& name : outputs)
        expected << rig.outputFolder() + u'/' + name;
    QCOMPARE(rig.outputs, expected);
    QStringList given;
    for (const QStringList& run : rig.runs())
        given << run.last();
    QCOMPARE(given, expected);
}

void TestBatchEngine::clockKeepsLastEstimate()
{
    Rig rig;
    ClockReading reading = rig.engine.clockAt(12, 0);
    QCOMPARE(reading.elapsedSeconds, qint64(12));
    QCOMPARE(reading.remainingSeconds, qint64(0));
    QCOMPARE(rig.engine.clockAt(30, 25).remainingSeconds, qint64(90));
    // Without progress there is no pace: the last estimate stands.
    QCOMPARE(rig.engine.clockAt(31, 0).remainingSeconds, qint64(90));
    QCOMPARE(rig.engine.clockAt(3725, 100).remainingSeconds, qint64(0));
    QCOMPARE(rig.engine.clockAt(30, 25).remainingSeconds, qint64(90));

    // A new batch starts its clock and its estimate afresh.
    QVERIFY(rig.engine.start(rig.plan({Task(rig.input(QStringLiteral("slow.avi")), QStringLiteral("00:00:10"))})));
    reading = rig.engine.clock();
    QVERIFY(reading.elapsedSeconds < 5);
    QCOMPARE(reading.remainingSeconds, qint64(0));
    rig.engine.stop();
    QTRY_VERIFY(rig.outcome.has_value());
}

// Each case: how many tasks run at once, the inputs (relative to the
// program directory; "hold" runs take a moment, "bad" ones fail), and the
// status each task ends with. Same names from several folders all start at
// the same time and must still get outputs of their own.
void TestBatchEngine::severalAtOnce_data()
{
    QTest::addColumn<int>("simultaneous");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("statuses");

    const QStringList five{"a/hold.avi", "b/hold.avi", "c/hold.avi", "d/hold.avi", "e/hold.avi"};
    const QStringList allComplete(5, QStringLiteral("Complete"));
    QTest::addRow("two at once") << 2 << five << allComplete;
    QTest::addRow("three at once") << 3 << five << allComplete;
    QTest::addRow("more at once than tasks") << 8 << five.mid(0, 3) << allComplete.mid(0, 3);
    QTest::addRow("a failure amid successes, two at once")
        << 2 << QStringList{"a/hold.avi", "b/bad hold.avi", "c/hold.avi", "d/hold.avi"}
        << QStringList{"Complete", "Failed", "Complete", "Complete"};
    QTest::addRow("a failure amid successes, three at once")
        << 3 << QStringList{"a/hold.avi", "b/hold.avi", "c/bad.avi", "d/hold.avi", "e/bad hold.avi"}
        << QStringList{"Complete", "Complete", "Failed", "Complete", "Failed"};
}

void TestBatchEngine::severalAtOnce()
{
    QFETCH(int, simultaneous);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, statuses);

    Rig rig;
    const QList<ltvItemData> tasks = rig.tasksOfEmptyFiles(inputs);
    QCOMPARE(tasks.size(), inputs.size());
    // Long enough for every run of a wave to have started before the first
    // of them ends, even on a loaded machine.
    rig.dir.write(QStringLiteral("hold.time"), "1");
    BatchPlan plan = rig.plan(tasks);
    plan.simultaneous = simultaneous;
    int mostInFlight = 0;
    int inFlight = 0;
    rig.onEvent = [&](const QString& event) {
        if (event.startsWith(QStringLiteral("started ")))
            mostInFlight = std::max(mostInFlight, ++inFlight);
        else if (event.startsWith(QStringLiteral("finished ")))
            --inFlight;
    };
    QVERIFY(rig.engine.start(plan));
    QTRY_VERIFY_WITH_TIMEOUT(rig.outcome.has_value(), 20000);
    QVERIFY(!rig.engine.isBusy());

    const int expectedAtOnce = std::min(simultaneous, int(inputs.size()));
    // The engine kept that many going, and so did the system.
    QCOMPARE(mostInFlight, expectedAtOnce);
    QCOMPARE(rig.mostRunsAtOnce(), expectedAtOnce);
    QCOMPARE(rig.runs().size(), inputs.size());
    // Every task in its own order: started, converting, its end; and the
    // end of the batch once, last, with the failures counted.
    for (int i = 0; i < inputs.size(); ++i) {
        const QStringList own =
            rig.events.filter(QRegularExpression(QStringLiteral("^(started|status|finished) %1 ").arg(i)));
        QCOMPARE(own.size(), 4);
        QVERIFY(own[0].startsWith(QStringLiteral("started %1 ").arg(i)));
        QCOMPARE(own.mid(1), (QStringList{QStringLiteral("status %1 Converting").arg(i),
                                          QStringLiteral("status %1 %2").arg(i).arg(statuses[i]),
                                          QStringLiteral("finished %1 %2").arg(i).arg(statuses[i])}));
    }
    QCOMPARE(rig.events.filter(QRegularExpression(QStringLiteral("^batch "))).size(), 1);
    QCOMPARE(
        rig.events.last(),
        QStringLiteral("batch Completed %1 of %2").arg(statuses.count(QStringLiteral("Failed"))).arg(inputs.size()));
    // No two tasks were given the same output.
    QStringList given;
    for (const QStringList& run : rig.runs())
        given << run.last();
    QCOMPARE(QSet<QString>(given.begin(), given.end()).size(), inputs.size());
    QCOMPARE(QSet<QString>(rig.outputs.begin(), rig.outputs.end()).size(), inputs.size());
}

void TestBatchEngine::stopWithSeveralRunning()
{
    Rig rig;
    BatchPlan plan = rig.plan({Task(rig.input(QStringLiteral("slow1.avi")), QStringLiteral("00:00:10")),
                               Task(rig.input(QStringLiteral("slow2.avi")), QStringLiteral("00:00:10")),
                               Task(rig.input(QStringLiteral("slow3.avi")), QStringLiteral("00:00:10")),
                               Task(rig.input(QStringLiteral("after1.avi")), QStringLiteral("00:00:10")),
                               Task(rig.input(QStringLiteral("after2.avi")), QStringLiteral("00:00:10"))});
    plan.simultaneous = 3;
    QVERIFY(rig.engine.start(plan));
    QTRY_VERIFY(rig.encoderOutput.value(0).contains("time=") && rig.encoderOutput.value(1).contains("time=") &&
                rig.encoderOutput.value(2).contains("time="));
    QCOMPARE(rig.engine.running().size(), 3);
    const QList<qint64> pids = rig.encoderPids();
    QCOMPARE(pids.size(), 3);

    rig.engine.stop();
    QCOMPARE(rig.engine.state(), BatchState::StopRequested);
    QTRY_VERIFY(rig.outcome.has_value());
    // Each running task reads "Stop"; the two not started are untouched.
    QStringList ends = rig.eventsStartingWith({QStringLiteral("finished")});
    ends.sort();
    QCOMPARE(ends, (QStringList{"finished 0 Stop", "finished 1 Stop", "finished 2 Stop"}));
    QCOMPARE(rig.events.filter(QRegularExpression(QStringLiteral("^(started|status|finished) [34] "))), QStringList());
    QCOMPARE(rig.events.filter(QRegularExpression(QStringLiteral("^batch "))),
             QStringList{QStringLiteral("batch Stopped 0 of 5")});
    QCOMPARE(rig.events.last(), QStringLiteral("batch Stopped 0 of 5"));
    QCOMPARE(rig.runs().size(), 3);
    for (qint64 pid : pids)
        QTRY_VERIFY(!ProcessExists(pid));
    QVERIFY(!rig.engine.isBusy());
}

void TestBatchEngine::pauseWithSeveralRunning()
{
    Rig rig;
    BatchPlan plan = rig.plan({Task(rig.input(QStringLiteral("slow1.avi")), QStringLiteral("00:00:10")),
                               Task(rig.input(QStringLiteral("slow2.avi")), QStringLiteral("00:00:10")),
                               Task(rig.input(QStringLiteral("next.avi")), QStringLiteral("00:00:10"))});
    plan.simultaneous = 2;
    QVERIFY(rig.engine.start(plan));
    QTRY_VERIFY(rig.encoderOutput.value(0).contains("time=") && rig.encoderOutput.value(1).contains("time="));
    const QList<qint64> pids = rig.encoderPids();
    QCOMPARE(pids.size(), 2);

    rig.events.clear();
    QVERIFY(rig.engine.pause());
    QCOMPARE(rig.engine.state(), BatchState::Paused);
    QCOMPARE(rig.events, (QStringList{"status 0 Paused", "status 1 Paused"}));
    // Both encoders are held, and neither writes a word meanwhile.
    for (qint64 pid : pids)
        QTRY_COMPARE(ProcessState(pid), 'T');
    // What they wrote before the pause took hold may still be on its way.
    QTest::qWait(200);
    const QMap<int, QByteArray> heldAt = rig.encoderOutput;
    QTest::qWait(300);
    QCOMPARE(rig.encoderOutput, heldAt);
    QVERIFY(!rig.engine.pause());

    QVERIFY(rig.engine.resume());
    QCOMPARE(rig.events.mid(2), (QStringList{"status 0 Converting", "status 1 Converting"}));
    for (qint64 pid : pids)
        QTRY_VERIFY(ProcessState(pid) != 'T');
    QTRY_VERIFY(rig.encoderOutput.value(0).size() > heldAt.value(0).size() &&
                rig.encoderOutput.value(1).size() > heldAt.value(1).size());

    // Stopped while paused: both runs end as "Stop", the third never starts.
    QVERIFY(rig.engine.pause());
    rig.engine.stop();
    QTRY_VERIFY(rig.outcome.has_value());
    QStringList ends = rig.eventsStartingWith({QStringLiteral("finished")});
    ends.sort();
    QCOMPARE(ends, (QStringList{"finished 0 Stop", "finished 1 Stop"}));
    QCOMPARE(rig.events.last(), QStringLiteral("batch Stopped 0 of 3"));
    QCOMPARE(rig.runs().size(), 2);
}

// Each case: the tasks passed over, and the progress and ends reported.
// A task passed over keeps its status, counts in no total and is never run.
void TestBatchEngine::passingOver_data()
{
    QTest::addColumn<QList<int>>("passOver");
    QTest::addColumn<QStringList>("events");

    // 5 of the 10 s of the two tasks that run; the middle one is not there.
    QTest::addRow("the middle one") << QList<int>{1}
                                    << QStringList{"progress 50 25", "finished 0 Complete", "progress 0 25",
                                                   "progress 50 75", "finished 2 Complete", "batch Completed 0 of 3"};
    QTest::addRow("the last one") << QList<int>{2}
                                  << QStringList{"progress 50 25", "finished 0 Complete", "progress 0 25",
                                                 "progress 50 75", "finished 1 Complete", "batch Completed 0 of 3"};
    QTest::addRow("all of them") << QList<int>{0, 1, 2} << QStringList{"batch Completed 0 of 3"};
}

void TestBatchEngine::passingOver()
{
    QFETCH(QList<int>, passOver);
    QFETCH(QStringList, events);

    Rig rig;
    rig.setChunks({"banner\n", "input\n", "time=5.00 x\n"});
    BatchPlan plan = rig.plan({Task(rig.input(QStringLiteral("a.avi")), QStringLiteral("00:00:10")),
                               Task(rig.input(QStringLiteral("b.avi")), QStringLiteral("00:00:10")),
                               Task(rig.input(QStringLiteral("c.avi")), QStringLiteral("00:00:10"))});
    plan.passOver = QSet<int>(passOver.begin(), passOver.end());
    QVERIFY(rig.engine.start(plan));
    // Even a batch with nothing to do ends after Start has returned.
    QVERIFY(!rig.outcome.has_value());
    QTRY_VERIFY(rig.outcome.has_value());
    QCOMPARE(rig.eventsStartingWith({QStringLiteral("progress"), QStringLiteral("finished"), QStringLiteral("batch")}),
             events);
    for (int index : passOver)
        QCOMPARE(rig.events.filter(QRegularExpression(QStringLiteral("^(started|status|finished) %1 ").arg(index))),
                 QStringList());
    QCOMPARE(rig.runs().size(), 3 - passOver.size());
}

// Each case: the cores, the profile's switches, and how many runs "Auto"
// keeps going at once.
void TestBatchEngine::automaticCount_data()
{
    QTest::addColumn<int>("cores");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("runs");

    const QString h264 = QStringLiteral(" -c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 128k -preset medium");
    const QString h265 = QStringLiteral(" -c:v libx265 -c:a aac");
    const QString mpeg4 = QStringLiteral(" -c:v mpeg4 -c:a libmp3lame");
    const QString mp3 = QStringLiteral(" -vn -c:a libmp3lame -b:a 128k");
    QTest::addRow("one core") << 1 << h264 << 1;
    QTest::addRow("H.264 on 2 cores") << 2 << h264 << 2;
    QTest::addRow("H.264 on 8 cores") << 8 << h264 << 2;
    QTest::addRow("H.264 on 16 cores") << 16 << h264 << 4;
    QTest::addRow("H.265 on 12 cores") << 12 << h265 << 3;
    QTest::addRow("MPEG-4 on 8 cores") << 8 << mpeg4 << 8;
    QTest::addRow("MP3 on 2 cores") << 2 << mp3 << 2;
    QTest::addRow("MP3 on 16 cores") << 16 << mp3 << 16;
    // Without video the video encoder never runs, whatever it is.
    QTest::addRow("H.264 with video off") << 16 << h264 + QStringLiteral(" -vn") << 16;
    // The last choice of encoder is the one ffmpeg uses.
    QTest::addRow("encoder chosen twice") << 16 << QStringLiteral(" -c:v libx264 -c:v mpeg4") << 16;
    QTest::addRow("no switches") << 4 << QString() << 4;
}

void TestBatchEngine::automaticCount()
{
    QFETCH(int, cores);
    QFETCH(QString, options);
    QFETCH(int, runs);
    QCOMPARE(AutoSimultaneousRuns(cores, SplitCommandLine(options)), runs);
    // A number chosen by the user stands as it is.
    QCOMPARE(SimultaneousRuns(3, SplitCommandLine(options)), 3);
    QVERIFY(SimultaneousRuns(0, SplitCommandLine(options)) >= 1);
}

// A task whose frames are wider or taller than any video this program
// converts fails with a reason that names their size: before anything runs
// when the probe that added it found the size, else as soon as its run has
// described the input. Its reason is the last thing in its output.
void TestBatchEngine::framesTooLarge_data()
{
    QTest::addColumn<QString>("probedSize");   // the task's "VideoSize"
    QTest::addColumn<QByteArray>("described"); // the input's description in the run's output
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("reason"); // empty: the task converts

    const QByteArray small = "Stream #0:0: Video: mpeg4 (Simple Profile), yuv420p, 320x240 [SAR 1:1], 25 fps\n";
    const QByteArray huge = "Stream #0:0: Video: png, rgb24(pc), 12000x12000, 25 tbr, 25 tbn\n";
    const QString hugeReason = QStringLiteral(
        "The frames of this file are 12000x12000; files wider or taller than 8192 pixels are not converted.");
    QTest::addRow("probed too large") << " 12000x12000" << small << 0 << hugeReason;
    QTest::addRow("probed too tall") << " 320x9000" << small << 0
                                     << QStringLiteral("The frames of this file are 320x9000; files wider or taller "
                                                       "than 8192 pixels are not converted.");
    QTest::addRow("probed at the bound") << " 8192x8192" << small << 1 << QString();
    QTest::addRow("too large by its run") << "" << huge << 1 << hugeReason;
    QTest::addRow("probe's field unreadable, too large by its run") << " bt709)" << huge << 1 << hugeReason;
    QTest::addRow("tag and colours are no size")
        << ""
        << QByteArray("Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), "
                      "1920x1080 [SAR 1:1 DAR 16:9], 25 fps\n")
        << 1 << QString();
}

void TestBatchEngine::framesTooLarge()
{
    QFETCH(QString, probedSize);
    QFETCH(QByteArray, described);
    QFETCH(int, runs);
    QFETCH(QString, reason);
    Rig rig;
    rig.setChunks({"banner\n",
                   "Input #0, avi, from 'x':\n  Duration: 00:00:10.00\n  " + described + "Stream mapping:\n",
                   "time=05.00 x\n", "time=10.00 x\n"});
    ltvItemData task = Task(rig.input(QStringLiteral("large.avi")), QStringLiteral("00:00:10"));
    SetTaskField(task, 1, probedSize);
    QVERIFY(rig.engine.start(rig.plan({task})));
    QTRY_VERIFY(rig.outcome.has_value());

    QCOMPARE(rig.runs().size(), runs);
    if (reason.isEmpty()) {
        QCOMPARE(rig.eventsStartingWith({QStringLiteral("finished")}), QStringList{"finished 0 Complete"});
        return;
    }
    QCOMPARE(rig.eventsStartingWith({QStringLiteral("finished"), QStringLiteral("batch")}),
             (QStringList{"finished 0 Failed", "batch Completed 1 of 1"}));
    QVERIFY2(rig.encoderOutput.value(0).endsWith(reason.toUtf8() + '\n'), rig.encoderOutput.value(0).constData());
}

namespace {

const QByteArray TwoTracks = "Input #0, matroska,webm, from 'x':\n"
                             "  Duration: 00:00:10.00, start: 0.000000, bitrate: 1 kb/s\n"
                             "  Stream #0:0: Video: h264, yuv420p(progressive), 320x240, 25 fps, 25 tbr, 1k tbn\n"
                             "  Stream #0:1(eng): Audio: aac, 48000 Hz, stereo, fltp (default)\n"
                             "  Stream #0:2(fre): Audio: aac, 48000 Hz, stereo, fltp\n";

bool IsProbe(const QStringList& run)
{
    return run.value(0) == QStringLiteral("-i");
}

} // namespace

// A plan that chooses by input probes each input once, ahead of its run, and
// converts it with the streams the probe found; an input whose facts are
// known already is not probed again.
void TestBatchEngine::choosesByInput()
{
    Rig rig;
    rig.dir.write(QStringLiteral("probe.txt"), TwoTracks);
    BatchPlan plan = rig.plan(rig.tasksOfEmptyFiles({"a.mkv", "b.mkv", "c.mkv"}));
    QCOMPARE(plan.tasks.size(), 3);
    plan.choosesByInput = true;
    ProbeFacts known;
    known.streams = {ProbeStream{ProbeStream::Kind::Video, 0, QStringLiteral("mpeg4")}};
    plan.knownFacts.insert(plan.tasks.at(1).FileName, known);
    QVERIFY(rig.engine.start(plan));
    QTRY_VERIFY(rig.outcome.has_value());
    QCOMPARE(rig.outcome->end, BatchEnd::Completed);
    QCOMPARE(rig.eventsStartingWith({"started", "finished"}),
             (QStringList{"started 0 a.mkv -> a.avi", "finished 0 Complete", "started 1 b.mkv -> b.avi",
                          "finished 1 Complete", "started 2 c.mkv -> c.avi", "finished 2 Complete"}));

    QStringList probed;
    QList<QStringList> conversions;
    for (const QStringList& run : rig.runs()) {
        if (IsProbe(run))
            probed << QFileInfo(run.value(1)).fileName();
        else
            conversions << run;
    }
    QCOMPARE(probed, (QStringList{"a.mkv", "c.mkv"}));
    QCOMPARE(conversions.size(), 3);
    const QStringList mapped{"-map", "0:0", "-map", "0:1", "-map", "0:2"};
    QCOMPARE(conversions.at(0).mid(3, 2), (QStringList{"-c:v", "mpeg4"}));
    QVERIFY2(QStringList(conversions.at(0).mid(5, 6)) == mapped, qPrintable(conversions.at(0).join(u' ')));
    QVERIFY2(QStringList(conversions.at(1).mid(5, 2)) == (QStringList{"-map", "0:0"}),
             qPrintable(conversions.at(1).join(u' ')));
    QVERIFY2(QStringList(conversions.at(2).mid(5, 6)) == mapped, qPrintable(conversions.at(2).join(u' ')));
    QVERIFY2(rig.decisions.value(0).contains(QStringLiteral("Kept: audio track 0:2 (aac, fre)")),
             qPrintable(rig.decisions.value(0).join(u'\n')));
}

// An MP3 output keeps the sound track ffmpeg picks whatever the input
// holds: its inputs convert without a probe first.
void TestBatchEngine::soundOnlyIsNotProbed()
{
    Rig rig;
    rig.dir.write(QStringLiteral("probe.txt"), TwoTracks);
    BatchPlan plan = rig.plan(rig.tasksOfEmptyFiles({"a.mkv", "b.mkv"}));
    plan.choosesByInput = true;
    plan.options = QStringLiteral(" -vn -c:a libmp3lame");
    plan.profileExt = QStringLiteral(".mp3");
    QVERIFY(rig.engine.start(plan));
    QTRY_VERIFY(rig.outcome.has_value());
    QCOMPARE(rig.outcome->end, BatchEnd::Completed);
    QCOMPARE(rig.runs().size(), 2);
    for (const QStringList& run : rig.runs()) {
        QVERIFY2(!IsProbe(run), qPrintable(run.join(u' ')));
        QVERIFY2(!run.contains(QStringLiteral("-map")), qPrintable(run.join(u' ')));
    }
    QCOMPARE(rig.decisions.value(1).size(), 1);
}

void TestBatchEngine::stopWhileProbing_data()
{
    QTest::addColumn<bool>("abandon");
    QTest::addRow("stop") << false;
    QTest::addRow("abandon") << true;
}

// A task whose probe has not ended was never started: stopping or
// abandoning then starts nothing, the task is not reported, and a stopped
// batch still ends.
void TestBatchEngine::stopWhileProbing()
{
    QFETCH(bool, abandon);
    Rig rig;
    rig.dir.write(QStringLiteral("probe.txt"), TwoTracks);
    rig.dir.write(QStringLiteral("probe.time"), "2");
    BatchPlan plan = rig.plan(rig.tasksOfEmptyFiles({"a.mkv"}));
    plan.choosesByInput = true;
    QVERIFY(rig.engine.start(plan));
    QTRY_COMPARE(rig.runs().size(), 1);
    if (abandon)
        rig.engine.abandon();
    else
        rig.engine.stop();
    if (abandon) {
        QCOMPARE(rig.engine.state(), BatchState::Idle);
        QTest::qWait(100);
        QVERIFY(!rig.outcome.has_value());
    } else {
        QTRY_VERIFY(rig.outcome.has_value());
        QCOMPARE(rig.outcome->end, BatchEnd::Stopped);
    }
    QCOMPARE(rig.eventsStartingWith({"started", "status", "finished"}), QStringList());
    QTRY_VERIFY(!rig.engine.isBusy());
    // The probe was ended, and no conversion followed it.
    QTest::qWait(2500);
    for (const QStringList& run : rig.runs())
        QVERIFY(IsProbe(run));
}

// The list changes while two runs go on: a waiting task is removed, a task
// put in front of the running ones starts next, one appended while a run is
// free starts at once, and every report names the task's row of the moment.
void TestBatchEngine::batchFollowsTheList()
{
    Rig rig;
    rig.dir.write(QStringLiteral("hold.time"), "1");
    const QList<ltvItemData> files =
        rig.tasksOfEmptyFiles({"slow.avi", "w1/hold.avi", "w2/hold.avi", "x/hold.avi", "late.avi"});
    QCOMPARE(files.size(), 5);
    TaskQueue queue;
    for (int i = 0; i < 3; ++i)
        queue.append(files.at(i));
    FollowTaskQueue(rig.engine, queue);
    connect(&rig.engine, &BatchEngine::statusChanged, &queue, &TaskQueue::setStatus);
    const auto statusOf = [&queue](const QString& name) {
        for (const ltvItemData& task : queue.tasks()) {
            if (task.FileName.endsWith(name))
                return task.Status;
        }
        return QString();
    };
    BatchPlan plan = rig.plan(queue.tasks());
    plan.simultaneous = 2;
    QVERIFY(rig.engine.start(plan));
    QVERIFY(!rig.engine.isWaiting(0));
    QVERIFY(!rig.engine.isWaiting(1));
    QVERIFY(rig.engine.isWaiting(2));

    queue.removeAt(2);
    queue.append(files.at(3));
    queue.swap(2, 1);
    queue.swap(1, 0);
    QVERIFY(rig.engine.isWaiting(0));
    QVERIFY(!rig.engine.isWaiting(1));
    QTRY_COMPARE_WITH_TIMEOUT(statusOf("x/hold.avi"), QStringLiteral("Complete"), 20000);
    QCOMPARE(statusOf("w1/hold.avi"), QStringLiteral("Complete"));
    QCOMPARE(statusOf("w2/hold.avi"), QString());

    queue.append(files.at(4));
    QTRY_COMPARE_WITH_TIMEOUT(statusOf("late.avi"), QStringLiteral("Complete"), 20000);
    QCOMPARE(statusOf("slow.avi"), QStringLiteral("Converting"));
    rig.engine.stop();
    QTRY_VERIFY_WITH_TIMEOUT(rig.outcome.has_value(), 20000);
    QCOMPARE(statusOf("slow.avi"), QStringLiteral("Stop"));
    QStringList started;
    for (const QString& event : rig.eventsStartingWith({QStringLiteral("started")}))
        started << event.section(QStringLiteral(" ->"), 0, 0);
    QCOMPARE(started,
             (QStringList{"started 0 slow.avi", "started 1 hold.avi", "started 0 hold.avi", "started 3 late.avi"}));
    QCOMPARE(rig.outcome->taskCount, 4);
}

QTEST_GUILESS_MAIN(TestBatchEngine)
#include "tst_batchengine.moc"
