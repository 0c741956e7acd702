/*
 * Writes a batch's events to a stream in the form chosen at construction: JSON objects a line,
 * plain lines, or one terminal line redrawn in place. m_running holds the tasks between
 * taskStarted and taskFinished, keyed by index, with each one's percent. progress and tick keep
 * the last clock and total percent, which redraw and KnownRemaining read. On a terminal, any line
 * written for good first erases the redrawn line and empties m_drawn, and the redraw afterwards
 * puts it back below. Each write is flushed at once, so a program reading the pipe sees each event
 * as it happens.
 */
#include "cli/BatchReport.h"

#include "core/platform/PathRules.h"
#include "core/tasks/TimeText.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {

QString TimeText(qint64 seconds)
{
    // The engine's clock counts whole seconds; the shared formatter takes a double.
    return SecondsToTimeText(double(seconds));
}

QString EndName(BatchEnd end)
{
    // An end outside the three known values gives an empty name.
    switch (end) {
    case BatchEnd::Completed:
        return QStringLiteral("completed");
    case BatchEnd::Stopped:
        return QStringLiteral("stopped");
    case BatchEnd::LaunchFailed:
        return QStringLiteral("launch-failed");
    }
    return QString();
}

QString Files(int count)
{
    // "1 file", but "0 files" and "3 files".
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

// A field that is there only when its value is known.
void InsertKnown(QJsonObject& object, const QString& key, const std::optional<qint64>& value)
{
    // An unknown value leaves the key out entirely rather than writing null or zero.
    if (value)
        object.insert(key, *value);
}

// Seconds to a tenth.
void InsertKnown(QJsonObject& object, const QString& key, const std::optional<double>& value)
{
    // Rounds to one decimal: 12.34 becomes 123.4, then 123, then 12.3.
    if (value)
        object.insert(key, std::round(*value * 10) / 10);
}

std::optional<qint64> KnownBytes(const std::optional<TaskEstimate>& estimate)
{
    // A negative byte count in an estimate means it could not be told, so it counts as unknown,
    // the same as no estimate.
    return estimate && estimate->bytes >= 0 ? std::optional<qint64>(estimate->bytes) : std::nullopt;
}

std::optional<double> KnownSeconds(const std::optional<TaskEstimate>& estimate)
{
    return estimate && estimate->seconds >= 0 ? std::optional<double>(estimate->seconds) : std::nullopt;
}

} // namespace

std::optional<qint64> KnownRemaining(int totalPercent, const ClockReading& clock)
{
    // A finished batch has nothing left whatever the clock reads.
    if (totalPercent >= 100)
        return 0;
    // With 0% done or no second passed there is no pace yet, and the engine's own 0 would read as
    // done.
    if (totalPercent <= 0 || clock.elapsedSeconds <= 0)
        return std::nullopt;
    return clock.remainingSeconds;
}

BatchReport::BatchReport(Form form, std::FILE* stream, std::FILE* warnings)
    : m_form(form), m_stream(stream), m_warnings(warnings)
{
}

void BatchReport::batchStarted(int taskCount, const QString& profileName, const QString& outputFolder)
{
    // Kept for the "[n/total]" labels of every later line; the total starts again from 0 for the
    // new batch.
    m_taskCount = taskCount;
    m_totalPercent = 0;
    if (m_form == Form::Json) {
        writeJson(QStringLiteral("batch-started"), {{QStringLiteral("tasks"), taskCount},
                                                    {QStringLiteral("profile"), profileName},
                                                    {QStringLiteral("outputFolder"), outputFolder}});
        return;
    }
    writeLine(QStringLiteral("Converting %1 with \"%2\" into %3")
                  .arg(Files(taskCount), profileName, QDir::toNativeSeparators(outputFolder)));
}

void BatchReport::taskStarted(int index, const QString& input, const QString& output, const QStringList& decisions)
{
    // Entered before writing, with percent and reported tenth at 0, so that the terminal's redraw
    // below already shows it.
    m_running.insert(index, Running{FileNamePart(input), 0, 0});
    switch (m_form) {
    case Form::Json:
        writeJson(QStringLiteral("task-started"),
                  {{QStringLiteral("index"), index},
                   {QStringLiteral("input"), input},
                   {QStringLiteral("output"), output},
                   {QStringLiteral("decisions"), QJsonArray::fromStringList(decisions)}});
        break;
    case Form::Lines:
        writeLine(
            QStringLiteral("%1 %2 -> %3").arg(taskLabel(index), FileNamePart(input), QDir::toNativeSeparators(output)));
        break;
    case Form::Terminal:
        redraw();
        break;
    }
}

void BatchReport::taskSkipped(int index, const QString& input, const QString& output)
{
    if (m_form == Form::Json) {
        writeJson(
            QStringLiteral("task-skipped"),
            {{QStringLiteral("index"), index}, {QStringLiteral("input"), input}, {QStringLiteral("output"), output}});
        return;
    }
    if (m_form == Form::Terminal) {
        // Carriage return, then the terminal's erase to the end of the line, so the skipped line
        // replaces what was drawn; m_drawn is emptied so the redraw after it is not taken for a
        // repeat.
        std::fputs("\r\x1b[K", m_stream);
        m_drawn.clear();
    }
    writeLine(QStringLiteral("%1 %2 Skipped: %3 is there")
                  .arg(taskLabel(index), FileNamePart(input), QDir::toNativeSeparators(output)));
    if (m_form == Form::Terminal)
        redraw();
}

namespace {

QString KindName(ProbeStream::Kind kind)
{
    // Other, and any kind outside the enum, are named "other".
    switch (kind) {
    case ProbeStream::Kind::Video:
        return QStringLiteral("video");
    case ProbeStream::Kind::Audio:
        return QStringLiteral("audio");
    case ProbeStream::Kind::Subtitle:
        return QStringLiteral("subtitle");
    case ProbeStream::Kind::Other:
        break;
    }
    return QStringLiteral("other");
}

// What the probe found, for a program to read: the file's own facts and a
// line per track, each with what it says and nothing it does not.
QJsonObject FactsObject(const ProbeFacts& facts, qint64 inputBytes)
{
    QJsonObject object;
    // A negative size means the size is not known, so no field is written.
    if (inputBytes >= 0)
        object.insert(QStringLiteral("sizeBytes"), inputBytes);
    if (facts.durationSeconds > 0)
        object.insert(QStringLiteral("durationSeconds"), facts.durationSeconds);
    if (facts.bitRate > 0)
        object.insert(QStringLiteral("bitRateKbps"), facts.bitRate);
    QJsonArray streams;
    for (const ProbeStream& s : facts.streams) {
        QJsonObject stream{{QStringLiteral("index"), s.index},
                           {QStringLiteral("kind"), KindName(s.kind)},
                           {QStringLiteral("codec"), s.codec}};
        const auto add = [&stream](const char* key, const QJsonValue& value, bool known) {
            if (known)
                stream.insert(QLatin1String(key), value);
        };
        add("width", s.width, s.width > 0);
        add("height", s.height, s.height > 0);
        add("displayAspect", s.displayAspect, !s.displayAspect.isEmpty());
        add("pixelFormat", s.pixelFormat, !s.pixelFormat.isEmpty());
        add("fps", s.fps, s.fps > 0);
        add("fieldOrder", s.fieldOrder, !s.fieldOrder.isEmpty());
        // Any nonzero rotation is written, negative ones included.
        add("rotation", s.rotation, s.rotation != 0);
        add("sampleRate", s.sampleRate, s.sampleRate > 0);
        add("channels", s.channels, s.channels > 0);
        add("bitRateKbps", s.bitRate, s.bitRate > 0);
        add("language", s.language, !s.language.isEmpty());
        add("title", s.title, !s.title.isEmpty());
        // Written only as true; a stream that is not the default has no "default" key.
        add("default", true, s.isDefault);
        streams.append(stream);
    }
    object.insert(QStringLiteral("streams"), streams);
    return object;
}

} // namespace

void BatchReport::planned(int index, const QString& input, const QString& output, const TaskPlan& plan,
                          const ProbeFacts& facts, qint64 inputBytes, const std::optional<TaskEstimate>& estimate)
{
    if (m_form == Form::Json) {
        QJsonObject fields{
            {QStringLiteral("index"), index},        {QStringLiteral("input"), input},
            {QStringLiteral("output"), output},      {QStringLiteral("action"), PlanActionName(plan.action)},
            {QStringLiteral("reason"), plan.reason}, {QStringLiteral("facts"), FactsObject(facts, inputBytes)}};
        InsertKnown(fields, QStringLiteral("estimatedBytes"), KnownBytes(estimate));
        InsertKnown(fields, QStringLiteral("estimatedSeconds"), KnownSeconds(estimate));
        writeJson(QStringLiteral("plan"), fields);
        return;
    }
    // Plain lines and the terminal both get this one line; there is no redrawn state while
    // planning.
    QString line = QStringLiteral("%1 %2 -> %3: %4")
                       .arg(taskLabel(index), FileNamePart(input), QDir::toNativeSeparators(output), plan.reason);
    QStringList about;
    if (const std::optional<qint64> bytes = KnownBytes(estimate))
        about << QStringLiteral("about %1 MB").arg(QString::number(double(*bytes) / 1e6, 'f', 1));
    if (const std::optional<double> seconds = KnownSeconds(estimate))
        about << QStringLiteral("about %1 s to convert").arg(QString::number(*seconds, 'f', *seconds < 10 ? 1 : 0));
    if (!about.isEmpty())
        line += QStringLiteral(" (%1)").arg(about.join(QStringLiteral(", ")));
    writeLine(line);
}

void BatchReport::progress(int index, int percent, int totalPercent, const ClockReading& clock)
{
    // A task that has not started or has already finished is not in m_running, so its late reports
    // are dropped.
    const auto running = m_running.find(index);
    if (running == m_running.end())
        return;
    const bool moved = percent != running->percent;
    running->percent = percent;
    // The clock and total are kept whatever the form, since the terminal's ticks and redraws read
    // them later.
    m_clock = clock;
    m_totalPercent = totalPercent;
    switch (m_form) {
    case Form::Json:
        // The encoder reports more often than the percentages move.
        if (moved) {
            QJsonObject fields{{QStringLiteral("index"), index},
                               {QStringLiteral("percent"), percent},
                               {QStringLiteral("totalPercent"), totalPercent},
                               {QStringLiteral("elapsed"), clock.elapsedSeconds}};
            InsertKnown(fields, QStringLiteral("remaining"), KnownRemaining(totalPercent, clock));
            writeJson(QStringLiteral("progress"), fields);
        }
        break;
    case Form::Lines:
        // Once per tenth, and not at 100%, which the finish line tells: 37% writes "37%" and sets
        // the tenth to 3, 39% writes nothing, and 40% writes again. Below 10% nothing is written.
        if (percent / 10 > running->reportedTenth && percent < 100) {
            running->reportedTenth = percent / 10;
            writeLine(QStringLiteral("%1 %2 %3%").arg(taskLabel(index), running->name).arg(percent));
        }
        break;
    case Form::Terminal:
        redraw();
        break;
    }
}

void BatchReport::tick(const ClockReading& clock)
{
    m_clock = clock;
    // Only the terminal's line shows times between reports, and only while a task runs.
    if (m_form == Form::Terminal && !m_running.isEmpty())
        redraw();
}

void BatchReport::taskFinished(const TaskReport& task)
{
    // Removed first, so the redraw after the finish line no longer shows this task.
    m_running.remove(task.index);
    m_totalPercent = task.totalPercent;
    if (m_form == Form::Json) {
        QJsonObject object{{QStringLiteral("index"), task.index},
                           {QStringLiteral("input"), task.input},
                           {QStringLiteral("output"), task.output},
                           {QStringLiteral("status"), task.status},
                           {QStringLiteral("totalPercent"), task.totalPercent}};
        InsertKnown(object, QStringLiteral("remaining"), task.remainingSeconds);
        InsertKnown(object, QStringLiteral("bytes"), task.bytes);
        InsertKnown(object, QStringLiteral("estimatedBytes"), task.estimatedBytes);
        InsertKnown(object, QStringLiteral("estimatedSeconds"), task.estimatedSeconds);
        if (!task.reason.isEmpty())
            object.insert(QStringLiteral("reason"), task.reason);
        if (!task.logFile.isEmpty())
            object.insert(QStringLiteral("log"), task.logFile);
        writeJson(QStringLiteral("task-finished"), object);
        return;
    }
    QString line = QStringLiteral("%1 %2 %3").arg(taskLabel(task.index), FileNamePart(task.input), task.status);
    if (!task.reason.isEmpty())
        line += QStringLiteral(": ") + task.reason;
    if (m_form == Form::Terminal) {
        // Over the redrawn line, which is cleared to its end.
        std::fputs("\r\x1b[K", m_stream);
        m_drawn.clear();
    }
    writeLine(line);
    // The files still running go on being shown.
    if (m_form == Form::Terminal && !m_running.isEmpty())
        redraw();
}

void BatchReport::batchFinished(const BatchCounts& counts)
{
    if (m_form == Form::Json) {
        QJsonObject fields{{QStringLiteral("end"), EndName(counts.end)},
                           {QStringLiteral("tasks"), counts.tasks},
                           {QStringLiteral("converted"), counts.converted},
                           {QStringLiteral("failed"), counts.failed},
                           {QStringLiteral("elapsed"), counts.elapsedSeconds}};
        if (counts.skipped >= 0)
            fields.insert(QStringLiteral("skipped"), counts.skipped);
        writeJson(QStringLiteral("batch-finished"), fields);
        return;
    }
    QString summary;
    switch (counts.end) {
    case BatchEnd::Completed:
        summary = QStringLiteral("Done");
        break;
    case BatchEnd::Stopped:
        summary = QStringLiteral("Stopped");
        break;
    case BatchEnd::LaunchFailed:
        summary = QStringLiteral("The encoder could not be run");
        break;
    }
    summary += QStringLiteral(" in %1: %2 of %3 converted")
                   .arg(TimeText(counts.elapsedSeconds))
                   .arg(counts.converted)
                   .arg(Files(counts.tasks));
    if (counts.skipped > 0)
        summary += QStringLiteral(", %1 skipped").arg(counts.skipped);
    if (counts.failed > 0)
        summary += QStringLiteral(", %1 failed").arg(counts.failed);
    // Tasks that neither converted, failed nor were skipped, with a skip count of -1 counted as 0:
    // 10 tasks, 6 converted, 1 failed and 2 skipped leave 1 not converted.
    const int notRun = counts.tasks - counts.converted - counts.failed - std::max(counts.skipped, 0);
    if (notRun > 0)
        summary += QStringLiteral(", %1 not converted").arg(notRun);
    // In every form but JSON the summary is a plain line; the terminal's line is not redrawn after
    // it.
    writeLine(summary + u'.');
}

void BatchReport::fileTaken(const QString& input)
{
    if (m_form == Form::Json) {
        writeJson(QStringLiteral("file-taken"), {{QStringLiteral("input"), input}});
        return;
    }
    writeLine(QStringLiteral("Taken: %1").arg(QDir::toNativeSeparators(input)));
}

void BatchReport::fileSkipped(const QString& input, const QString& output)
{
    if (m_form == Form::Json) {
        // The same event name as a batch's skipped task, but without an index, since a watched
        // file has no place in a batch yet.
        writeJson(QStringLiteral("task-skipped"),
                  {{QStringLiteral("input"), input}, {QStringLiteral("output"), output}});
        return;
    }
    writeLine(QStringLiteral("Skipped, converted already: %1 -> %2")
                  .arg(QDir::toNativeSeparators(input), QDir::toNativeSeparators(output)));
}

void BatchReport::fileIgnored(const QString& input, const QString& reason)
{
    if (m_form == Form::Json) {
        writeJson(QStringLiteral("file-ignored"),
                  {{QStringLiteral("input"), input}, {QStringLiteral("reason"), reason}});
        return;
    }
    writeLine(QStringLiteral("Ignored: %1: %2").arg(QDir::toNativeSeparators(input), reason));
}

void BatchReport::warning(const QString& text)
{
    // A terminal shows both streams on one screen: the line being redrawn
    // is cleared first and drawn again below the warning.
    const bool redrawn = m_form == Form::Terminal && !m_drawn.isEmpty();
    // Flushed before the warning goes to the other stream, so the erase reaches the screen first.
    if (redrawn) {
        std::fputs("\r\x1b[K", m_stream);
        std::fflush(m_stream);
        m_drawn.clear();
    }
    // The program's name leads the line so it can be told apart from the encoder's output on
    // standard error.
    std::fputs((QStringLiteral("framewright-batch: ") + text + u'\n').toUtf8().constData(), m_warnings);
    std::fflush(m_warnings);
    if (redrawn)
        redraw();
}

QString BatchReport::taskLabel(int index) const
{
    // Indexes count from 0, labels from 1: index 0 of 5 reads "[1/5]".
    return QStringLiteral("[%1/%2]").arg(index + 1).arg(m_taskCount);
}

void BatchReport::redraw()
{
    if (m_running.isEmpty())
        return;
    // QMap keeps its keys sorted, so the lowest running index, the earliest started, is shown.
    const int first = m_running.firstKey();
    const Running& shown = m_running.first();
    // The other running tasks show only as a count: three running add " (+2)".
    const QString others = m_running.size() > 1 ? QStringLiteral(" (+%1)").arg(m_running.size() - 1) : QString();
    const std::optional<qint64> remaining = KnownRemaining(m_totalPercent, m_clock);
    // The percent is padded to three places so the line keeps its width as the number grows;
    // unknown time left shows as dashes.
    const QString line =
        QStringLiteral("%1 %2%3  %4%  elapsed %5  remaining %6")
            .arg(taskLabel(first), shown.name, others)
            .arg(shown.percent, 3)
            .arg(TimeText(m_clock.elapsedSeconds), remaining ? TimeText(*remaining) : QStringLiteral("--:--:--"));
    // The encoder reports several times a second, mostly without a change
    // that shows.
    if (line == m_drawn)
        return;
    // Kept so that the next redraw can tell whether anything changed, and so that warnings and
    // finish lines know there is a line to erase.
    m_drawn = line;
    // Back to the line's start, the new text, and the rest of the old one
    // cleared; no line end, so that the next redraw lands on it again.
    std::fputs(("\r" + line + QStringLiteral("\x1b[K")).toUtf8().constData(), m_stream);
    std::fflush(m_stream);
}

void BatchReport::writeLine(const QString& line)
{
    // Flushed at every line so that a reader of a pipe or file gets each line as it is written.
    std::fputs((line + u'\n').toUtf8().constData(), m_stream);
    std::fflush(m_stream);
}

void BatchReport::writeJson(const QString& event, const QJsonObject& fields)
{
    // The event's name goes first, where a reader looks for it; a JSON
    // object on its own keeps its keys sorted. The names are plain words.
    const QByteArray rest = QJsonDocument(fields).toJson(QJsonDocument::Compact);
    // Compact output of the fields starts with "{", which mid(1) drops so the event key can go
    // first: event "file-taken" with input "a.mp4" gives {"event":"file-taken","input":"a.mp4"}.
    const QByteArray line = "{\"event\":\"" + event.toLatin1() + "\"," + rest.mid(1) + '\n';
    std::fputs(line.constData(), m_stream);
    std::fflush(m_stream);
}
