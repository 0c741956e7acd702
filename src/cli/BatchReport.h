#pragma once

#include "core/conversion/BatchEngine.h"
#include "core/conversion/ConversionPlan.h"
#include "core/conversion/SizeEstimate.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <cstdio>
#include <optional>

// The estimate of the seconds left, as the report gives it: none until the
// batch has a pace, that is until some of it is done and a second has
// passed (the engine's estimate reads 0 before that, which would say the
// batch is as good as done). The end of the batch leaves nothing.
std::optional<qint64> KnownRemaining(int totalPercent, const ClockReading& clock);

// What one task came to, as the report tells it.
struct TaskReport {
    int index = 0;
    QString input;
    QString output;
    QString status;
    // The encoder's last words, for a task that failed.
    QString reason;
    // Where its encoder output was kept; empty without a log folder.
    QString logFile;
    // The batch's total progress and the estimate of the time left, with
    // this task ended.
    int totalPercent = 0;
    std::optional<qint64> remainingSeconds;
    // The output's size once converted, and what it and the run's time
    // were expected to be.
    std::optional<qint64> bytes;
    std::optional<qint64> estimatedBytes;
    std::optional<double> estimatedSeconds;
};

// The counts of a batch at its end.
struct BatchCounts {
    BatchEnd end = BatchEnd::Completed;
    int tasks = 0;
    int converted = 0;
    int failed = 0;
    qint64 elapsedSeconds = 0;
    // Passed over because their output was there; -1 when the batch did
    // not look (no --skip-existing), and the report leaves the count out.
    int skipped = -1;
};

// Tells the user, or the program that runs this one, how a batch goes, in
// one of three forms: on a terminal a line per file that is redrawn in
// place; elsewhere (a file, a pipe, a job runner's log) plain lines, with
// progress every tenth of a file; or JSON, one object a line for each event.
// Several files may be converted at once: every event names its file, and
// the terminal's line shows the file that started first among those running
// with the count of the others.
class BatchReport final
{
    Q_DISABLE_COPY_MOVE(BatchReport)

public:
    enum class Form { Terminal, Lines, Json };

    // Events go to `stream`; warnings, on their own lines, to `warnings`.
    BatchReport(Form form, std::FILE* stream, std::FILE* warnings = stderr);

    Form form() const { return m_form; }

    void batchStarted(int taskCount, const QString& profileName, const QString& outputFolder);
    // With --json, the "task-started" event carries what was decided for the
    // input as "decisions", one text each.
    void taskStarted(int index, const QString& input, const QString& output, const QStringList& decisions = {});
    // The task was not converted: its finished output was already there.
    void taskSkipped(int index, const QString& input, const QString& output);
    void progress(int index, int percent, int totalPercent, const ClockReading& clock);
    // The clock has moved on without news from the encoder: a terminal's
    // line shows the new times.
    void tick(const ClockReading& clock);
    void taskFinished(const TaskReport& task);
    void batchFinished(const BatchCounts& counts);
    // --plan: what the batch would do with one file, and why, with what its
    // probe found (`inputBytes` its size, negative when not known) and the
    // output's size and the run's time where they can be told. In JSON a
    // "plan" event.
    void planned(int index, const QString& input, const QString& output, const TaskPlan& plan, const ProbeFacts& facts,
                 qint64 inputBytes, const std::optional<TaskEstimate>& estimate);
    // A watched folder: a file has settled and is to be converted, or has
    // settled and its output is there already.
    void fileTaken(const QString& input);
    void fileSkipped(const QString& input, const QString& output);
    // A watched folder: a file is passed over and will stay so, for the
    // reason given.
    void fileIgnored(const QString& input, const QString& reason);
    // Something went wrong that the batch goes on without (a log that
    // cannot be kept): one line, "framewright-batch: " and the text, on the
    // warnings stream, clear of a terminal's redrawn line.
    void warning(const QString& text);

private:
    struct Running {
        // The file name of the task.
        QString name;
        int percent = 0;
        // The last tenth of the file that plain lines reported.
        int reportedTenth = 0;
    };

    QString taskLabel(int index) const;
    void redraw();
    void writeLine(const QString& line);
    // One line: {"event": event, then the fields}.
    void writeJson(const QString& event, const QJsonObject& fields);

    Form m_form;
    std::FILE* m_stream;
    std::FILE* m_warnings;
    int m_taskCount = 0;
    // The batch's total as last reported, which the clock's ticks lack.
    int m_totalPercent = 0;
    // The tasks that run, by index, which is the order they started in.
    QMap<int, Running> m_running;
    ClockReading m_clock;
    // The line a terminal shows now.
    QString m_drawn;
};
