#pragma once

#include "core/conversion/ConversionPlan.h"
#include "core/conversion/EncoderProcess.h"
#include "core/conversion/ProbeParse.h"
#include "core/conversion/SizeEstimate.h"
#include "core/platform/FileIdentity.h"
#include "core/storage/PreferenceValues.h"
#include "core/tasks/TaskRecord.h"
#include "core/tasks/TaskStatus.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ProbeService;
class QualitySampler;
struct TargetRequest;

// Everything one batch needs, taken when it starts: the tasks in list
// order, the encoder, the switches of the profile and where the outputs go.
// What is done once the batch has run to its end is for whoever started it.
struct BatchPlan {
    QList<ltvItemData> tasks;
    QString encoderPath;
    // The profile's switches, each after a blank; every task adds its own
    // clip switches to a copy.
    QString options;
    // The output folder as the user typed it, with or without a separator.
    QString outputFolder;
    // "." and the profile's output type.
    QString profileExt;
    bool overwrite = true;
    // Tasks whose length is not known (no probe was run for them) take it
    // from the "Duration" their own run prints before its progress. Until
    // a task's own run names it, its length is estimated from the lengths
    // known so far, in proportion to the file sizes, so that the total
    // progress and the time left mean something from the first file on;
    // the total never goes back and reads 100 only once the last task has
    // ended.
    bool lengthsFromOutput = false;
    // How many tasks run at once, each with an encoder of its own.
    int simultaneous = 1;
    // The tasks, by index, that the batch passes over: they keep their
    // status, count nowhere and nothing is reported about them.
    QSet<int> passOver;
    // A task that joins the batch while it runs is passed over when it was
    // converted before, as the tasks of the start are.
    bool passOverConverted = false;
    // Each task's input is probed through the encoder before its run, and
    // the run keeps what the input holds as ChooseConversion decides from
    // what the probe found. The probes run ahead of the runs, one at a time,
    // so that a task's facts are known by the time a run has ended.
    bool choosesByInput = false;
    // What earlier probes found, by input path: those inputs are not probed
    // again.
    QHash<QString, ProbeFacts> knownFacts;
    // Estimates measured before the batch, by input path: a constant
    // quality's size and time from one quick try, which the batch does not
    // run again, and a target's, which its search at the start of the task
    // replaces. Each holds for the task as the plan has it.
    QHash<QString, TaskEstimate> measuredEstimates;
    // A quality target's value found before the batch, by input path: the
    // batch's search starts there, and ends at once when it still holds.
    QHash<QString, double> searchStarts;
    // With copyWhenFits, each task is planned (PlanTask) from its probe: a
    // file that already fits is copied, or has only its sound converted.
    // The output of a copy is checked as it lands; a copy that the encoder
    // refuses, or whose output falls short, is converted instead, and its
    // log says why. The plan opens the task's decisions.
    PlanPreferences planPreferences;
};

// What a probe found in a file, with the file's size and time of change
// then: a batch may take the facts over while the file has not changed.
struct ProbedInput {
    ProbeFacts facts;
    qint64 size = -1;
    QDateTime modified;
};
// `facts` of the file at `path` as it is now.
ProbedInput NoteProbedInput(const QString& path, const ProbeFacts& facts);
// The facts of those tasks' inputs that were noted and have not changed
// since, by path: the batch's known facts.
QHash<QString, ProbeFacts> FactsStillTrue(const QList<ltvItemData>& tasks, const QHash<QString, ProbedInput>& noted);

// What a batch takes from the profile chosen: its switches and its output type.
struct ProfileSwitches {
    QString options;
    QString profileExt;
};

// The one way a batch is planned, in the window and in framewright-batch
// alike: the tasks as they stand, the profile's switches, and from the
// preferences the output folder, whether an existing output is
// overwritten, how many conversions run at once and whether the tasks
// converted before are passed over.
BatchPlan MakeBatchPlan(const QList<ltvItemData>& tasks, const QString& encoderPath, const ProfileSwitches& profile,
                        const PreferenceValues& preferences);

// Numbered 0, 1, 2 as the main window's run state; a paused batch is 3.
enum class BatchState { Idle, Running, StopRequested, Paused };

enum class BatchEnd {
    Completed,    // every task had its run, whether it succeeded or failed
    Stopped,      // stop() ended the batch
    LaunchFailed, // the encoder could not be run; the tasks after it were not tried
};

// How a batch ended, and where its outputs went.
struct BatchOutcome {
    BatchEnd end = BatchEnd::Completed;
    int failedCount = 0; // tasks marked "Failed"
    int taskCount = 0;
    QString outputFolder;
};

struct ClockReading {
    qint64 elapsedSeconds = 0;
    qint64 remainingSeconds = 0;
};

// A task whose run is going on, as the engine sees it now.
struct RunningTask {
    int index = 0;
    int percent = 0;
    // The time since its run started, pauses left out.
    qint64 elapsedSeconds = 0;
};

// Runs one batch: one encoder run per task, in list order, up to the plan's
// number of them at once; each further task starts when a run has ended. It
// is driven by the encoders' output and ends on the calling thread and
// never waits; what happens is reported by signals, so a window, a headless
// program or a test can show or check it.
//
// A plan that chooses by input probes a task's input before anything is
// reported about it; a task whose probe has not ended when the batch is
// stopped or abandoned was never started and keeps its status.
//
// For each task the signals come in this order: taskStarted,
// encoderStarting, statusChanged "Converting", then for each output chunk encoderOutput and (from the
// third chunk on) taskProgress and progress, then statusChanged and
// taskFinished with "Complete", "Failed" or "Stop". After a run has ended,
// unless the batch is over, progress reports the current bar again: the
// task that started first among those still running, or 0 when none is.
// With several runs at once the signals of different tasks interleave.
// The batch ends with one batchFinished, after the last run has ended, by
// which time the engine is idle and may be started again.
//
// A task whose switches ask for a quality target ("-crf {target}", see
// QualitySampler) says "Converting" before its search: its encoder first
// runs the search's sample runs, whose own output stays out of the task's
// log (one encoderOutput line says each value tried, one the choice), and
// encoderStarting then comes for the conversion at the value found.
class BatchEngine final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchEngine)

public:
    explicit BatchEngine(QObject* parent = nullptr);
    ~BatchEngine() override;

    BatchState state() const { return m_state; }
    // True from start() until the last encoder run has really ended: a
    // stopped or abandoned batch keeps the engine busy while its encoders
    // wind up, and no new batch may start over it.
    bool isBusy() const;

    // Starts the first tasks' runs and returns. False, and nothing is
    // reported, while busy or for a plan without tasks. A first run that
    // cannot be launched at all is reported, up to batchFinished, before
    // this returns. A plan that passes over every task ends at once, with
    // batchFinished after this has returned.
    bool start(const BatchPlan& plan);
    // Asks the running encoders to end; the end of each run (or of a run
    // that has just ended, when it was not yet taken up) then takes the
    // stop path: its task is marked "Stop". The tasks that have not started
    // keep their status, and the batch ends when the last run has ended.
    // Nothing happens unless a batch is running. A paused batch is resumed
    // first, so that the encoders can end as always.
    void stop();
    // Suspends every running encoder (ffmpeg under each included) and holds
    // the clock: the pause counts neither as elapsed time nor in the
    // estimate of the time left. Each suspended task's status is "Paused"
    // until resume() sets it back to "Converting". A run that ended just
    // before the pause took hold is taken up only at resume(), so that no
    // task starts during a pause. False, and nothing changes, unless a batch
    // is running with an encoder at work, or when no encoder can be
    // suspended.
    bool pause();
    // Lets a paused batch go on; false when it is not paused.
    bool resume();
    // For a window that closes during a batch: marks every running task
    // "Stop", asks the encoders to end without waiting for them, and goes
    // idle at once. Nothing more is reported about this batch.
    void abandon();

    // The batch's clock now: seconds since start() by the wall clock, and
    // the estimate of the seconds left at the pace that the total progress
    // shows. Without any progress there is no pace, and the last estimate
    // stands (0 at the start of a batch).
    ClockReading clock();
    // The same estimate for a given elapsed time and total percentage.
    ClockReading clockAt(qint64 elapsedSeconds, int totalPercent);
    // The total progress last reported, 0 to 100.
    int totalPercent() const { return m_totalPercent; }

    // The tasks running now, the one that started first first.
    QList<RunningTask> running() const;

    // The task list may change while a batch runs. The batch follows it: a
    // task inserted joins the batch, and the tasks that have not started
    // start in the order their rows now have; a task that is removed is not
    // converted. Every index the batch reports is the task's row at that
    // moment. Only a task that is still waiting may be removed or moved; a
    // started task keeps its run wherever the rows around it go, and one
    // removed all the same runs on unreported. Nothing happens while idle.
    //
    // Whether the task at `index` is still to start in the running batch.
    bool isWaiting(int index) const;
    // `task` was inserted at row `index`.
    void insertTask(int index, const ltvItemData& task);
    // What a probe found in the file at `path`, probed already while it was
    // added: a task of that file that joins the batch is not probed again.
    void knowFacts(const QString& path, const ProbeFacts& facts);
    // The task at row `index` was removed.
    void removeTask(int index);
    // The rows `first` to `last` were moved to stand before row `before`
    // (rows numbered as they were before the move).
    void moveTasks(int first, int last, int before);
    // The task at row `index` was edited: a waiting task starts as it now is.
    void updateTask(int index, const ltvItemData& task);

    // What the task's output was expected to weigh and its conversion to
    // take, once its run has started: from the samples of a quality target,
    // or from the bit rates asked for. nullopt when nothing says.
    std::optional<TaskEstimate> estimateOf(int index) const;

signals:
    // With copyWhenFits: what the batch does with the task and why, just
    // before taskStarted; again, as a conversion, when a copy came to
    // nothing and the task is converted instead.
    void taskPlanned(int index, PlanAction action, const QString& reason);
    // `decisions` says, one line each, what the conversion decided for this
    // input (ChooseConversion); empty unless the plan chooses by input.
    void taskStarted(int index, const QString& fileName, const QString& outputPath, const QStringList& decisions);
    // What the task's output will weigh and its run take, once known: just
    // after taskStarted for a copy or set bit rates, after the search for a
    // quality target (estimateOf says it from then on).
    void taskEstimated(int index, const TaskEstimate& estimate);
    // The program and the exact arguments that the task's encoder is about
    // to be launched with.
    void encoderStarting(int index, const QString& program, const QStringList& arguments);
    void statusChanged(int index, TaskStatus status);
    // The current bar (the task that started first among those running)
    // and the total, both 0 to 100.
    void progress(int currentPercent, int totalPercent);
    // The progress of the task whose encoder reported it, and the total,
    // both 0 to 100.
    void taskProgress(int index, int percent, int totalPercent);
    // Every chunk of a running encoder's output, as it was read.
    void encoderOutput(int index, const QByteArray& chunk);
    void taskFinished(int index, TaskStatus status);
    void batchFinished(const BatchOutcome& outcome);
    // isBusy() changed: true as a batch starts, false once its last encoder
    // has ended and everything about the batch's end has been reported.
    void busyChanged(bool busy);

private:
    // One encoder and the run it is doing. A slot outlives its runs: the
    // next task takes the slot whose run has ended.
    struct Slot {
        EncoderProcess* encoder = nullptr;
        // The run's number: the end of a run that belongs to an abandoned
        // batch, still on its way, is never taken for a later one's.
        quint64 run = 0;
        // From the task's start until its end has been reported.
        bool inFlight = false;
        // The slot holds its next task, whose probe has not ended yet.
        bool waitsForFacts = false;
        bool paused = false;
        // The task's row; -1 once its row was removed during its run.
        int taskIndex = 0;
        // The task as it started.
        ltvItemData task;
        double position = 0;
        double clipLength = 0;
        int chunkCount = 0;
        int percent = 0;
        // The start of a run's output, while its task's length is still to
        // be read from it.
        QByteArray header;
        // The start of a run's output, until it has described the input's
        // frames; cleared once they were looked at.
        QByteArray frameHeader;
        bool framesChecked = false;
        // Why the task fails whatever its run does (its frames are too large,
        // its folder could not be made): said last in its log.
        QString refusal;
        QElapsedTimer clock;
        // The batch's paused time when the run started: the run's own
        // clock leaves out the pauses since then.
        qint64 pausedMsAtStart = 0;
        // The end of a run that arrived during a pause, kept for resume().
        struct PendingEnd {
            int exitCode;
            bool crashed;
        };
        std::optional<PendingEnd> endDuringPause;
        // The plan being carried out, and what falling back to a conversion
        // or checking a copy needs.
        PlanAction action = PlanAction::Convert;
        bool keyframeCut = false;
        ProbeFacts facts;
        QString output;
        int expectedTracks = 0;
        // What the run of a copy said of the file it wrote: the start of its
        // output and the end, kept for the check of the copy.
        QByteArray reportHead;
        QByteArray reportTail;
        // A task with a quality target first runs the search for its CRF
        // (QualitySampler) through this slot's encoder; the conversion's
        // switches wait here until the value is known.
        std::unique_ptr<QualitySampler> sampler;
        QStringList searchedArguments;
        double searchLength = -1;
        double audioBitRate = 0;
    };

    Slot& addSlot();
    // Says busyChanged when isBusy() is no longer what was said last.
    void noteBusy();
    bool hasTaskToStart() const { return m_nextTask < m_plan.tasks.size() && !m_launchFailed; }
    bool waitsToStart(qsizetype index) const;
    // Gives every index the batch holds its new row: `newRow(old)`, -1 for
    // a row that has gone.
    void renumber(const std::function<int(int)>& newRow);
    // Starts waiting tasks in the runs that are free, once the caller has
    // returned.
    void fillRunsLater();
    void fillRuns();
    int inFlightCount() const;
    // The slot whose run started first among those in flight; null for none.
    const Slot* earliestInFlight() const;
    int currentPercent() const;
    void advanceNextTask();
    void runTask(Slot& slot);
    void launchTask(Slot& slot);
    // Queues the probes of the task `index` that starts now and of the
    // tasks that start next, up to one per run at once.
    void probeAhead(int index);
    void queueProbe(int index);
    void factsFound(const ProbeFacts& facts);
    // Starts the next run of the slot's quality search, or, when the search
    // is over, the task's conversion with the value it found.
    void searchStep(Slot& slot);
    // Starts the search for the slot's task, whose switches ask for it.
    void startSearch(Slot& slot, const TargetRequest& quality, bool hasAudio);
    void startConversion(Slot& slot, const EncoderCommand& command);
    // Lets go of the slots that wait for a probe, and of the probes.
    void dropWaiting();
    void readChunk(Slot& slot, const QByteArray& chunk);
    void readLength(Slot& slot, const QByteArray& chunk);
    // Stops a run whose input's frames turn out larger than any video this
    // program converts.
    void checkFrames(Slot& slot, const QByteArray& chunk);
    // Why the task cannot be converted before anything runs; empty when it can.
    QString refusalAtStart(const ltvItemData& task, QString& folder) const;
    void updateProgress(Slot& slot, const QByteArray& chunk);
    void encoderFinished(Slot& slot, quint64 run, int exitCode, bool crashed);
    // Why the output of the slot's copy, which ended well, is not what it
    // should be; empty when it is.
    QString copyProblem(const Slot& slot) const;
    // Converts the slot's task after its copy came to nothing, saying why.
    void fallBackToConvert(Slot& slot, const QString& why);
    // Ends a pause's bookkeeping: the clock goes on and the state is `next`.
    void leavePause(BatchState next);
    qint64 pausedMs() const;
    // Hands the runs' ends that arrived during the pause on to be handled.
    void takeUpEndsDuringPause();
    // The task's output name would leave its folder: the task fails
    // without a run, with a reason in its output.
    void refuseOutput(Slot& slot);
    void launchFailed(Slot& slot);
    void stopTask(Slot& slot);
    // Reports the end of the slot's task; false when a receiver of the
    // report abandoned the batch.
    bool finishTask(Slot& slot, TaskStatus status);
    // True while the batch goes on; a stop that a receiver asked for
    // between two runs ends it here once no run is left.
    bool carriesOn();
    // Ends the batch once nothing is in flight and nothing more will start.
    void endIfDone();
    void endBatch(BatchEnd end);
    bool isTaken(const QString& path) const;

    std::vector<std::unique_ptr<Slot>> m_slots;
    BatchState m_state = BatchState::Idle;
    BatchPlan m_plan;
    quint64 m_run = 0;
    QElapsedTimer m_clock;
    qint64 m_remainingSeconds = 0;
    // The time spent in ended pauses, which the clock leaves out.
    qint64 m_pausedMs = 0;
    // The batch clock's reading when the current pause began; -1 when not
    // paused.
    qint64 m_pausedAtMs = -1;

    // The output folder as the file system resolves it when the batch
    // starts (a link the user chose as the output folder is followed once,
    // here): every output path is built from it, so that the adapter,
    // which follows no link on the way to an output, is handed a path
    // without any. A folder swapped for a link later makes its task fail.
    QString m_outputRoot;
    // Every input of the batch, by its path as QDir::cleanPath gives it and
    // by its identity: no output may be written over one of them.
    QSet<QString> m_inputs;
    QSet<FileIdentity> m_inputIdentities;
    // The outputs given to the batch's tasks so far, running or finished,
    // each by its folder as the file system resolves it and its name: no
    // other task replaces one.
    QSet<QString> m_outputs;

    // The next task to start: the first row that waits.
    qsizetype m_nextTask = 0;
    // By row: the task was handed to a run (started or about to).
    QList<bool> m_taken;
    // Choosing by input: the probes of the batch, the tasks they were queued
    // for (in queue order, as the findings come; -1 for a task removed since)
    // and what was found for the tasks not yet started.
    std::unique_ptr<ProbeService> m_prober;
    std::deque<int> m_probing;
    QHash<int, ProbeFacts> m_facts;
    // A run could not be launched: nothing more starts, and the batch ends
    // as a launch failure once the runs still going have ended.
    // What busyChanged said last.
    bool m_busySaid = false;
    bool m_launchFailed = false;
    int m_failedCount = 0;
    double m_batchTotal = 0;
    // The lengths of the tasks that have run to a good end.
    double m_batchDone = 0;
    int m_totalPercent = 0;

    // With lengths from the output: each task's length once its run named
    // it (negative before), its input's size, for the estimates, and
    // whether it has ended.
    QList<double> m_lengths;
    QList<qint64> m_sizes;
    QList<bool> m_ended;
    // The estimates of the tasks started, and the CRF last found in each
    // input folder: files of one folder look alike, so the next search
    // starts there.
    QHash<int, TaskEstimate> m_estimates;
    QHash<QString, double> m_folderCrf;
    // The total for lengths from the output, with the ended tasks whole and
    // the running ones at their positions. Never less than the last total,
    // and below 100 while a task is left.
    int estimatedTotalPercent() const;
    double estimatedLength(int index, double secondsPerByte, double meanLength) const;
};
