#pragma once

#include "core/conversion/EncoderProcess.h"
#include "core/platform/FileIdentity.h"
#include "core/storage/PreferenceValues.h"
#include "core/tasks/TaskRecord.h"
#include "core/tasks/TaskStatus.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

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
};

// What a batch takes from the profile chosen: its switches and its output type.
struct ProfileSwitches {
    QString options;
    QString profileExt;
};

// The one way a batch is planned, in the window and in framewright-batch
// alike: the tasks as they stand, the profile's switches, and from the
// preferences the output folder and whether an existing output is
// overwritten.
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

// Runs one batch: one encoder run per task, first to last, each started
// when the one before has ended. It is driven by the encoder's output and
// end on the calling thread and never waits; what happens is reported by
// signals, so a window, a headless program or a test can show or check it.
//
// For each task the signals come in this order: taskStarted,
// encoderStarting, statusChanged "Converting", then for each output chunk encoderOutput and (from the
// third chunk on) progress, then statusChanged and taskFinished with
// "Complete", "Failed" or "Stop". Before the next task, progress reports
// the current bar back at 0. The batch ends with batchFinished, by which
// time the engine is idle and may be started again.
class BatchEngine final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchEngine)

public:
    explicit BatchEngine(QObject* parent = nullptr);

    BatchState state() const { return m_state; }
    // True from start() until the last encoder run has really ended: a
    // stopped or abandoned batch keeps the engine busy while its encoder
    // winds up, and no new batch may start over it.
    bool isBusy() const { return m_state != BatchState::Idle || m_encoder.isRunning(); }

    // Starts the first task's run and returns. False, and nothing is
    // reported, while busy or for a plan without tasks. A first run that
    // cannot be launched at all is reported, up to batchFinished, before
    // this returns.
    bool start(const BatchPlan& plan);
    // Asks the running encoder to end; the end of that run (or of the run
    // that has just ended, when none is running) then takes the stop path:
    // its task is marked "Stop" and the batch ends. The tasks after it keep
    // their status. Nothing happens unless a batch is running. A paused
    // batch is resumed first, so that the encoder can end as always.
    void stop();
    // Suspends the running encoder (ffmpeg under it included) and holds the
    // clock: the pause counts neither as elapsed time nor in the estimate
    // of the time left. The task's status is "Paused" until resume() sets
    // it back to "Converting". A run that ended just before the pause took
    // hold is taken up only at resume(), so that the next task never starts
    // during a pause. False, and nothing changes, unless a batch is running
    // with its encoder at work, or when the encoder cannot be suspended.
    bool pause();
    // Lets a paused batch go on; false when it is not paused.
    bool resume();
    // For a window that closes during a batch: marks the current task
    // "Stop", asks the encoder to end without waiting for it, and goes idle
    // at once. Nothing more is reported about this batch.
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

signals:
    void taskStarted(int index, const QString& fileName, const QString& outputPath);
    // The program and the exact arguments that the task's encoder is about
    // to be launched with.
    void encoderStarting(int index, const QString& program, const QStringList& arguments);
    void statusChanged(int index, TaskStatus status);
    // Both percentages 0 to 100.
    void progress(int currentPercent, int totalPercent);
    // Every chunk of the running encoder's output, as it was read.
    void encoderOutput(int index, const QByteArray& chunk);
    void taskFinished(int index, TaskStatus status);
    void batchFinished(const BatchOutcome& outcome);

private:
    void runTask();
    void readChunk(const QByteArray& chunk);
    void readLength(const QByteArray& chunk);
    void updateProgress(const QByteArray& chunk);
    void encoderFinished(quint64 run, int exitCode, bool crashed);
    // Ends a pause's bookkeeping: the clock goes on and the state is `next`.
    void leavePause(BatchState next);
    // Hands a run's end that arrived during the pause on to be handled.
    void takeUpEndDuringPause();
    void encoderFailedToStart();
    void launchFailed();
    void stopTask();
    // Reports the end of the current task; false when a receiver of the
    // report abandoned the batch.
    bool finishTask(TaskStatus status);
    // True while the batch goes on; a stop that a receiver asked for
    // between two runs ends it here.
    bool carriesOn();
    void endBatch(BatchEnd end);
    bool isTaken(const QString& path) const;

    EncoderProcess m_encoder;
    BatchState m_state = BatchState::Idle;
    BatchPlan m_plan;
    // Numbers the encoder runs, so that the end of a run that belongs to an
    // abandoned batch, still on its way, is never taken for a later one's.
    quint64 m_run = 0;
    QElapsedTimer m_clock;
    qint64 m_remainingSeconds = 0;
    // The time spent in ended pauses, which the clock leaves out.
    qint64 m_pausedMs = 0;
    // The batch clock's reading when the current pause began; -1 when not
    // paused.
    qint64 m_pausedAtMs = -1;
    // The end of a run that arrived during a pause, kept for resume().
    struct PendingEnd {
        int exitCode;
        bool crashed;
    };
    std::optional<PendingEnd> m_endDuringPause;

    // Every input of the batch, by its path as QDir::cleanPath gives it and
    // by its identity: no output may be written over one of them.
    QSet<QString> m_inputs;
    QSet<FileIdentity> m_inputIdentities;
    // The outputs given to the batch's tasks so far, each by its folder as
    // the file system resolves it and its name: no later task replaces one.
    QSet<QString> m_outputs;

    int m_taskIndex = 0;
    int m_failedCount = 0;
    double m_batchTotal = 0;
    double m_batchDone = 0;
    double m_taskPosition = 0;
    double m_clipLength = 0;
    int m_chunkCount = 0;
    // The start of a run's output, while its task's length is still to be
    // read from it.
    QByteArray m_header;
    int m_currentPercent = 0;
    int m_totalPercent = 0;

    // With lengths from the output: each task's length once its run named
    // it (negative before), and its input's size, for the estimates.
    QList<double> m_lengths;
    QList<qint64> m_sizes;
    // The total for lengths from the output, with `finished` tasks ended and
    // the running one at m_taskPosition. Never less than the last total,
    // and below 100 while a task is left.
    int estimatedTotalPercent(int finished) const;
    double estimatedLength(int index, double secondsPerByte, double meanLength) const;
};
