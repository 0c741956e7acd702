// Adding files as a user feels it, with the real adapter and ffmpeg:
// 1. Add Dir on a folder of short real clips, through the window's own
//    command, against "ffmpeg -i" run on each clip one after another: the
//    time until every row is in, and the longest the window went without
//    answering meanwhile.
// 2. Add Dir on a large folder of real clips: what adding costs per file
//    with the adapter's probe worker, and whether the window keeps
//    answering.
// 3. Start-up with the clips named on the command line: how soon the
//    window is up and turning its event loop, and how soon every row is in.
//
// Usage: bench_addmany [clips] [rounds] [files of the large folder]
#include "BenchSupport.h"

#include "WindowLookup.h"
#include "core/platform/AppPaths.h"
#include "core/tasks/QueueFile.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAddQueue.h"
#include "gui/window/TaskAdding.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace Bench;

namespace {

// No run of this bench comes near this; one that does has hung.
constexpr int RunLimitMs = 120000;
// A frame at 60 Hz: the window never misses one while files come in.
constexpr double StallGoalMs = 16.0;
constexpr double StartStallGoalMs = 50.0;
// The probe worker probes each clip in one process, where ffmpeg is a
// program start per clip.
constexpr double RatioGoal = 0.10;
constexpr double PerFileGoalMs = 1.5;
// Against the same probes run bare, as many at once as the program runs
// them: what the program adds to the probing itself.
constexpr double ParallelRatioGoal = 1.10;
constexpr qint64 FirstTurnGoalMs = 1000;
// Distinct clips made by ffmpeg; the others are copies of them, which
// ffmpeg still has to open and read one by one.
constexpr int DistinctClips = 4;

// What the task list holds at the end of a run, against the paths it
// should hold in that order.
struct Rows {
    int count = 0;
    int inOrder = 0; // rows holding the path expected at their place
    int probed = 0;  // rows with a duration, which only a working probe gives
};

Rows Check(const TMainForm& form, const QStringList& expected)
{
    Rows rows;
    rows.count = form.tasks().count();
    for (int row = 0; row < rows.count; ++row) {
        const ltvItemData& task = form.tasks().at(row);
        rows.inOrder += row < expected.size() && task.FileName == expected.at(row);
        rows.probed += !task.Duration.isEmpty();
    }
    return rows;
}

// Every round starts from an empty list: the window keeps its tasks for the
// next start, and a round that found the last round's rows restored would
// pass over every file it is given.
void ForgetSavedTasks(const QString& programFile)
{
    QFile::remove(QueueFilePathFor(LocateAppPaths(programFile).preferencesFile));
}

struct Adding {
    qint64 allInMs = -1; // -1: never within the limit
    double pingMs = 0;
    double heartbeatMs = -1;
    Rows rows;
};

// A fresh window, idle, then Add Dir clicked and `folder` chosen in the
// picker; ends when the window's queue reports that every file is in.
Adding AddDir(SilentDesktop& desktop, const QString& programFile, const QString& folder, const QStringList& expected,
              bool heartbeat)
{
    ForgetSavedTasks(programFile);
    TMainForm form(programFile);
    const WindowLookup ui(form);
    form.show();
    TaskAddQueue& queue = form.addQueue();
    Adding result;
    StallMeter meter(heartbeat);
    QElapsedTimer clock;
    QObject::connect(&queue, &TaskAddQueue::drained, &form, [&] {
        result.allInMs = clock.elapsed();
        meter.stop();
        QuitSoon();
    });
    desktop.nextFolders = {folder};
    // The click comes from the event loop once the window has settled, as a
    // user's would, so that the command's own handler counts as a stall.
    QTimer::singleShot(200, &form, [&] {
        if (!ui.named<QAction>("actAddDir")->isEnabled()) {
            std::fprintf(stderr, "Add Dir is disabled\n");
            QuitSoon();
            return;
        }
        clock.start();
        meter.start();
        ui.named<QAction>("actAddDir")->trigger();
    });
    if (!RunLoop(RunLimitMs))
        result.allInMs = -1;
    meter.stop();
    result.pingMs = meter.longestPingMs();
    result.heartbeatMs = meter.longestHeartbeatMs();
    result.rows = Check(form, expected);
    return result;
}

// Notes the first paint of the watched widgets.
class PaintWatch final : public QObject
{
    Q_DISABLE_COPY_MOVE(PaintWatch)

public:
    explicit PaintWatch(const QElapsedTimer& clock) : m_clock(clock) {}
    qint64 firstPaintMs() const { return m_firstPaintMs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_firstPaintMs < 0)
            m_firstPaintMs = m_clock.elapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& m_clock;
    qint64 m_firstPaintMs = -1;
};

struct StartUp {
    qint64 constructedMs = 0;
    qint64 shownMs = 0;
    qint64 firstTurnMs = -1;
    qint64 firstPaintMs = -1;
    qint64 allInMs = -1;
    double pingMs = 0; // from the first turn on
    Rows rows;
};

// The window made with `files` as its command line and shown; ends once
// the loop has turned and every file is in.
StartUp Start(const QString& programFile, const QStringList& files)
{
    StartUp result;
    StallMeter meter;
    QElapsedTimer clock;
    PaintWatch paint(clock);
    ForgetSavedTasks(programFile);
    clock.start();
    TMainForm form(programFile, files);
    const WindowLookup ui(form);
    result.constructedMs = clock.elapsed();
    form.installEventFilter(&paint);
    ui.named<QTreeView>("ltvTask")->viewport()->installEventFilter(&paint);
    form.show();
    result.shownMs = clock.elapsed();

    QTreeView* list = ui.named<QTreeView>("ltvTask");
    TaskAddQueue& queue = form.addQueue();
    const auto noteAllIn = [&] {
        if (result.allInMs < 0 && list->model()->rowCount() >= files.size())
            result.allInMs = clock.elapsed();
    };
    const auto finishIfDone = [&] {
        if (result.firstTurnMs >= 0 && result.allInMs >= 0 && queue.pending() == 0) {
            meter.stop();
            QuitSoon();
        }
    };
    if (list->model()->rowCount() >= files.size())
        result.allInMs = result.constructedMs;
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &form, noteAllIn);
    QObject::connect(&queue, &TaskAddQueue::drained, &form, [&] {
        // A file the window turned down still ends the wait.
        if (result.allInMs < 0)
            result.allInMs = clock.elapsed();
        finishIfDone();
    });
    QTimer::singleShot(0, &form, [&] {
        result.firstTurnMs = clock.elapsed();
        meter.start();
        finishIfDone();
    });
    if (!RunLoop(RunLimitMs))
        result.allInMs = -1;
    meter.stop();
    result.firstPaintMs = paint.firstPaintMs();
    result.pingMs = meter.longestPingMs();
    result.rows = Check(form, files);
    return result;
}

qint64 ProbeDirectly(const QStringList& files)
{
    QElapsedTimer clock;
    clock.start();
    for (const QString& file : files)
        Run(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-i"), file}, false);
    return clock.elapsed();
}

// The program's own number of probes at once: as many as the machine has
// cores, at least 2 and at most 8.
int ProbeParallelism()
{
    return std::clamp(QThread::idealThreadCount(), 2, 8);
}

// "ffmpeg -i" on each file, `parallel` at a time, each next one started as
// soon as one ends; -1 if one of them cannot be started.
qint64 ProbeInParallel(const QStringList& files, int parallel)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> running;
    int next = 0;
    bool ok = true;
    const auto startNext = [&](QProcess& process) {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-i"), files.at(next++)});
        ok = ok && process.waitForStarted(-1);
    };
    for (int i = 0; i < parallel && next < files.size(); ++i) {
        running.push_back(std::make_unique<QProcess>());
        startNext(*running.back());
    }
    // Blocking waits on purpose, as ProbeDirectly: this side is the
    // yardstick. Each turn waits briefly on every process in order.
    while (ok) {
        bool any = false;
        for (const std::unique_ptr<QProcess>& process : running) {
            if (process->state() == QProcess::NotRunning)
                continue;
            any = true;
            if (process->waitForFinished(5)) {
                process->readAll();
                if (next < files.size())
                    startNext(*process);
            }
        }
        if (!any)
            break;
    }
    return ok ? clock.elapsed() : -1;
}

// A program directory of its own for one window: the adapter and the
// profiles, and no task list left by an earlier window, which the new one
// would load at start.
QString FreshProgram(const QString& root)
{
    static int made = 0;
    const QString folder = root + QStringLiteral("program-%1/").arg(++made);
    QDir().mkpath(folder);
    if (!Install(folder)) {
        std::fprintf(stderr, "cannot install the adapter and profiles from %s\n", FW_BIN_DIR);
        std::exit(1);
    }
    return folder + QStringLiteral("framewright");
}

QString RowsDetail(const Rows& rows)
{
    return QStringLiteral("%1 rows, %2 with a duration").arg(rows.count).arg(rows.probed);
}

bool RowsRight(const Rows& rows, int expected)
{
    return rows.count == expected && rows.inOrder == expected;
}

QString OrNever(qint64 ms)
{
    return ms < 0 ? QStringLiteral("never") : SecondsText(ms);
}

void ReportAddDir(int clipCount, int rounds, const QList<Adding>& program, const QList<qint64>& directMs,
                  const QList<qint64>& parallelMs, const Adding& beating)
{
    QList<qint64> programMs;
    QList<double> pings;
    int late = beating.allInMs < 0 ? 1 : 0;
    for (const Adding& run : program) {
        programMs << (run.allInMs < 0 ? RunLimitMs : run.allInMs);
        pings << run.pingMs;
        late += run.allInMs < 0 ? 1 : 0;
    }
    const qint64 best = Best(programMs);
    const qint64 direct = Best(directMs);
    QList<double> ratioRounds;
    const double ratio = PairedRatio(programMs, directMs, &ratioRounds);
    const qint64 parallel = Best(parallelMs);
    QList<double> parallelRounds;
    const double parallelRatio = PairedRatio(programMs, parallelMs, &parallelRounds);
    Heading(QStringLiteral("1. Add Dir on a folder of %1 real clips (1 s, 320x240), best of %2 rounds, ratios the "
                           "median of the rounds' ratios")
                .arg(clipCount)
                .arg(rounds));
    Line(QStringLiteral("every row in, through the window"), SecondsText(best), {}, true,
         Texts(InSeconds(programMs), 3));
    Line(QStringLiteral("ffmpeg -i on each, one by one"), SecondsText(direct), {}, true, Texts(InSeconds(directMs), 3));
    Line(QStringLiteral("ratio program/direct"), QString::number(ratio, 'f', 3), QStringLiteral("<= 0.10"),
         ratio <= RatioGoal, Texts(ratioRounds, 3));
    Line(QStringLiteral("ffmpeg -i, %1 at a time").arg(ProbeParallelism()), SecondsText(parallel), {}, true,
         Texts(InSeconds(parallelMs), 3));
    Line(QStringLiteral("ratio program/same parallel"), QString::number(parallelRatio, 'f', 3),
         QStringLiteral("<= 1.10"), parallelRatio <= ParallelRatioGoal, Texts(parallelRounds, 3));
    Line(QStringLiteral("longest stall (ping, worst round)"), MsText(Worst(pings)), QStringLiteral("<= 16 ms"),
         Worst(pings) <= StallGoalMs, Texts(pings, 1));
    Line(QStringLiteral("longest stall (0-ms heartbeat)"), MsText(beating.heartbeatMs), QStringLiteral("<= 16 ms"),
         beating.heartbeatMs <= StallGoalMs,
         QStringLiteral("extra round: ping %1, every row in %2").arg(MsText(beating.pingMs), OrNever(beating.allInMs)));
    bool right = RowsRight(beating.rows, clipCount);
    for (const Adding& run : program)
        right = right && RowsRight(run.rows, clipCount);
    Line(QStringLiteral("rows in folder order, every round"), right ? QStringLiteral("yes") : QStringLiteral("NO"),
         QStringLiteral("yes"), right, RowsDetail(program.last().rows));
    Line(QStringLiteral("rounds over within the time limit"), QString::number(program.size() + 1 - late),
         QStringLiteral("all"), late == 0, QStringLiteral("limit %1 s a round").arg(RunLimitMs / 1000));
}

void ReportMany(int files, const Adding& run, const Adding& beating)
{
    Heading(QStringLiteral("2. Add Dir on a folder of %1 real clips (1 s, 320x240), the real adapter").arg(files));
    const double perFile = run.allInMs < 0 || files == 0 ? -1 : double(run.allInMs) / files;
    Line(QStringLiteral("every row in"), OrNever(run.allInMs), QStringLiteral("in time"), run.allInMs >= 0);
    Line(QStringLiteral("per file"), QStringLiteral("%1 ms").arg(perFile, 0, 'f', 2), QStringLiteral("<= 1.5 ms"),
         perFile >= 0 && perFile <= PerFileGoalMs);
    Line(QStringLiteral("longest stall (ping)"), MsText(run.pingMs), QStringLiteral("<= 16 ms"),
         run.pingMs <= StallGoalMs);
    Line(QStringLiteral("longest stall (0-ms heartbeat)"), MsText(beating.heartbeatMs), QStringLiteral("<= 16 ms"),
         beating.heartbeatMs <= StallGoalMs,
         QStringLiteral("extra round: ping %1, every row in %2").arg(MsText(beating.pingMs), OrNever(beating.allInMs)));
    const bool right = RowsRight(run.rows, files) && RowsRight(beating.rows, files) && run.rows.probed == files;
    Line(QStringLiteral("rows in folder order, each with a duration"),
         right ? QStringLiteral("yes") : QStringLiteral("NO"), QStringLiteral("yes"), right, RowsDetail(run.rows));
}

void ReportStart(int clipCount, const QList<StartUp>& runs)
{
    QList<qint64> constructed;
    QList<qint64> shown;
    QList<qint64> turned;
    QList<qint64> painted;
    QList<qint64> allIn;
    QList<double> pings;
    bool right = true;
    int late = 0;
    for (const StartUp& run : runs) {
        late += run.allInMs < 0 ? 1 : 0;
        constructed << run.constructedMs;
        shown << run.shownMs;
        turned << run.firstTurnMs;
        if (run.firstPaintMs >= 0)
            painted << run.firstPaintMs;
        allIn << (run.allInMs < 0 ? RunLimitMs : run.allInMs);
        pings << run.pingMs;
        right = right && RowsRight(run.rows, clipCount);
    }
    Heading(QStringLiteral("3. Start-up with %1 real clips on the command line, best of %2 rounds")
                .arg(clipCount)
                .arg(runs.size()));
    Line(QStringLiteral("constructed"), SecondsText(Best(constructed)), {}, true, Texts(InSeconds(constructed), 3));
    Line(QStringLiteral("show() returned"), SecondsText(Best(shown)), {}, true, Texts(InSeconds(shown), 3));
    Line(QStringLiteral("event loop turning"), SecondsText(Best(turned)), QStringLiteral("<= 1 s"),
         Best(turned) <= FirstTurnGoalMs, Texts(InSeconds(turned), 3));
    Line(QStringLiteral("first paint"), painted.isEmpty() ? QStringLiteral("-") : SecondsText(Best(painted)), {}, true,
         Texts(InSeconds(painted), 3));
    Line(QStringLiteral("every row in"), SecondsText(Best(allIn)), {}, true, Texts(InSeconds(allIn), 3));
    Line(QStringLiteral("longest stall after the first turn"), MsText(Worst(pings)), QStringLiteral("<= 50 ms"),
         Worst(pings) <= StartStallGoalMs, Texts(pings, 1));
    Line(QStringLiteral("rows in command-line order"), right ? QStringLiteral("yes") : QStringLiteral("NO"),
         QStringLiteral("yes"), right, RowsDetail(runs.last().rows));
    Line(QStringLiteral("rounds over within the time limit"), QString::number(runs.size() - late),
         QStringLiteral("all"), late == 0, QStringLiteral("limit %1 s a round").arg(RunLimitMs / 1000));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.multimedia*=false");
    QApplication app(argc, argv);
    const int clipCount = std::max(1, argc > 1 ? std::atoi(argv[1]) : 100);
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    const int manyCount = std::max(1, argc > 3 ? std::atoi(argv[3]) : 2000);

    SilentDesktop desktop;
    QTemporaryDir temp;
    const QString root = temp.path() + u'/';
    const QString clips = root + QStringLiteral("clips/");
    const QString many = root + QStringLiteral("many/");
    for (const QString& folder : {clips, many})
        QDir().mkpath(folder);

    // Names alternate in case, so that only an order that ignores case (the
    // folder listing's) puts them in number order.
    std::printf("making %d clips of 1 s (320x240, MPEG-4 + MP3, %d distinct) and a folder of %d more...\n", clipCount,
                std::min(clipCount, DistinctClips), manyCount);
    QStringList clipFiles;
    for (int i = 0; i < clipCount; ++i) {
        clipFiles << clips + QStringLiteral("%1 %2.avi")
                                 .arg(i % 2 ? QStringLiteral("clip") : QStringLiteral("Clip"))
                                 .arg(i, 3, 10, QLatin1Char('0'));
        const bool made = i < DistinctClips ? MakeClip(clipFiles.last(), 1, QStringLiteral("320x240"), i)
                                            : CopyFile(clipFiles.at(i % DistinctClips), clipFiles.last());
        if (!made) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(clipFiles.last()));
            return 1;
        }
    }
    QStringList manyFiles;
    for (int i = 0; i < manyCount; ++i) {
        manyFiles << many + QStringLiteral("clip %1.avi").arg(i, 5, 10, QLatin1Char('0'));
        // Links to the distinct clips: each is opened and read as a file of
        // its own, without filling the disk.
        if (::link(QFile::encodeName(clipFiles.at(i % std::min(clipCount, DistinctClips))).constData(),
                   QFile::encodeName(manyFiles.last()).constData()) != 0) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(manyFiles.last()));
            return 1;
        }
    }

    // One direct probe first, so that neither side pays for loading ffmpeg
    // from a cold disk; then the three sides take turns. Every window gets
    // a program directory of its own: one that found the list an earlier
    // window saved would load it instead of adding anything.
    ProbeDirectly(clipFiles.mid(0, 1));
    QList<Adding> adding;
    QList<qint64> directMs;
    QList<qint64> parallelMs;
    constexpr int Sides = 3;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < Sides; ++side) {
            const int turn = (round + side) % Sides;
            if (turn == 0) {
                adding << AddDir(desktop, FreshProgram(root), clips, clipFiles, false);
            } else if (turn == 1) {
                directMs << ProbeDirectly(clipFiles);
            } else {
                const qint64 ms = ProbeInParallel(clipFiles, ProbeParallelism());
                if (ms < 0) {
                    std::fprintf(stderr, "ffmpeg could not be started\n");
                    return 1;
                }
                parallelMs << ms;
            }
        }
    }
    // The heartbeat keeps a core busy, so it gets a round of its own that
    // the times above do not include.
    const Adding beating = AddDir(desktop, FreshProgram(root), clips, clipFiles, true);
    ReportAddDir(clipCount, rounds, adding, directMs, parallelMs, beating);

    const Adding manyRun = AddDir(desktop, FreshProgram(root), many, manyFiles, false);
    ReportMany(manyCount, manyRun, AddDir(desktop, FreshProgram(root), many, manyFiles, true));

    QList<StartUp> starts;
    for (int round = 0; round < rounds; ++round)
        starts << Start(FreshProgram(root), clipFiles);
    ReportStart(clipCount, starts);
    return Verdict();
}
