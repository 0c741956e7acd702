#include "core/conversion/EncoderLog.h"

#include "core/conversion/BatchEngine.h"
#include "core/conversion/EncoderCommand.h"
#include "core/tasks/TaskQueue.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringView>

#include <memory>

void KeepEncoderLogs(BatchEngine& engine, TaskQueue& tasks)
{
    // What was decided for a task is said when it starts, and written under
    // its command line once that is known.
    auto decided = std::make_shared<QHash<int, QStringList>>();
    QObject::connect(&engine, &BatchEngine::taskStarted, &tasks,
                     [&tasks, decided](int index, const QString&, const QString&, const QStringList& decisions) {
                         tasks.clearLog(index);
                         decided->insert(index, decisions);
                     });
    QObject::connect(&engine, &BatchEngine::encoderOutput, &tasks,
                     [&tasks](int index, const QByteArray& chunk) { tasks.appendLog(index, chunk); });
    QObject::connect(&engine, &BatchEngine::encoderStarting, &tasks,
                     [&tasks, decided](int index, const QString& program, const QStringList& arguments) {
                         tasks.appendLog(index, EncoderLogHeader(program, arguments, decided->take(index)));
                     });
}

namespace {

const QByteArray HeaderTitle = "Encoder command line:\n";
const QByteArray DecisionsTitle = "Conversion decisions:\n";

} // namespace

QByteArray EncoderLogHeader(const QString& program, const QStringList& arguments, const QStringList& decisions)
{
    // A line end inside an argument would cut the line in two, and a pasted
    // line end runs what came before it; a quoted one is only a character.
    QByteArray header = HeaderTitle + ShellQuotedCommand(program, arguments).toUtf8() + "\n\n";
    if (decisions.isEmpty())
        return header;
    header += DecisionsTitle;
    for (const QString& line : decisions) {
        // One line each, whatever a track's title holds.
        QString shown = line;
        shown.replace(u'\n', u' ').replace(u'\r', u' ');
        header += "  " + shown.toUtf8() + '\n';
    }
    return header + '\n';
}

QString EncoderLogText(const QByteArray& log)
{
    QString text;
    text.reserve(log.size());
    // Decoded whole, so that a character split between two chunks survives.
    const QString decoded = QString::fromUtf8(log);
    for (const QStringView line : QStringView(decoded).split(u'\n')) {
        // "\r\n" ends a line as "\n" does; any other "\r" starts the line
        // over, and what was written last is what stayed on the screen.
        QStringView shown;
        for (const QStringView state : line.split(u'\r')) {
            if (!state.isEmpty())
                shown = state;
        }
        text += shown;
        text += u'\n';
    }
    // The split leaves one empty piece after a final line end.
    if (decoded.endsWith(u'\n') || decoded.isEmpty())
        text.chop(1);
    return text;
}

namespace {

bool IsProgressLine(QStringView line)
{
    return line.startsWith(u"frame=") || line.startsWith(u"size=") ||
           (line.contains(u"time=") && (line.contains(u"bitrate=") || line.contains(u"speed=")));
}

// What the adapter puts before the lines it writes itself, to tell them
// from ffmpeg's in the raw log.
constexpr QStringView AdapterMarker = u"wmaspi: ";

bool IsConfinementLine(QStringView line)
{
    return line.startsWith(u"wmaspi: confined") || line.startsWith(u"wmaspi: unconfined");
}

// The figures ffmpeg and its encoders print once a run is over, whether it
// went well or not: the sizes of the streams written ("video:5kB audio:0kB
// … muxing overhead: unknown"), the encoders' own summaries (libx264's
// "frame I:1 Avg QP:…", "kb/s:9.38", the AAC encoder's "Qavg: …") and, at
// a higher log level, the packet counts of each file and stream ("…; 0
// decode errors"). Newer ffmpegs put "[out#0/mp4 @ 0x…] " before some of
// them. None says why a run failed, though some hold "unknown" or "errors".
bool IsStatisticsLine(QStringView line)
{
    static const QRegularExpression Statistics(QStringLiteral("^(\\[[^\\]]* @ 0x[0-9a-f]+\\] )?"
                                                              "(video:\\S+ audio:"
                                                              "|frame [IPB]:\\d"
                                                              "|consecutive B-frames:"
                                                              "|mb [IPB]  "
                                                              "|8x8 transform "
                                                              "|coded y,"
                                                              "|i(4|8|16) v,"
                                                              "|i8c dc,"
                                                              "|Weighted P-Frames:"
                                                              "|ref [PB] L[01]"
                                                              "|kb/s:"
                                                              "|final ratefactor:"
                                                              "|Qavg:"
                                                              "|(Input|Output) (file|stream) #\\d"
                                                              "|Total: \\d+ (packets|frames))"));
    return Statistics.match(line).hasMatch();
}

bool IsClosingLine(QStringView line)
{
    return line == u"Conversion failed!";
}

// ffmpeg's and the system's ways of saying that something went wrong, in
// lower case. Warnings that a run survives ("Past duration … too large",
// "deprecated pixel format") say none of these.
const QStringView ErrorWords[] = {
    u"error",         u"invalid",       u"failed",         u"cannot",
    u"can't",         u"could not",     u"couldn't",       u"unable",
    u"not found",     u"no such",       u"denied",         u"not permitted",
    u"no space",      u"not supported", u"unsupported",    u"unknown",
    u"unrecognized",  u"refused",       u"already exists", u"not a regular file",
    u"is gone",       u"changed while", u"not read",       u"nothing was converted",
    u"not converted",
};

bool StatesError(QStringView line)
{
    if (line.startsWith(u"wmaspi: "))
        return true;
    for (const QStringView word : ErrorWords) {
        if (line.contains(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A log line as the user is shown it: without the adapter's marker, and
// with the output's own name where the line names the hidden file that
// stood in for the output while it was written ("/out/.clip.partial-4242.mp4"
// is "/out/clip.mp4"). The user knows neither the adapter nor that file.
QString AsUserReads(QStringView line)
{
    QString text = (line.startsWith(AdapterMarker) ? line.mid(AdapterMarker.size()) : line).toString();
    // The name between the leading dot and the marker may hold anything but
    // a separator; the extension is the profile's, letters and digits.
    static const QRegularExpression Temporary(
        QStringLiteral("(^|[/'\"`])\\.([^/\\n]*?)\\.partial-\\d+(\\.[A-Za-z0-9]+)?(?=$|[^A-Za-z0-9])"));
    text.replace(Temporary, QStringLiteral("\\1\\2\\3"));
    return text;
}

} // namespace

QString FailureReason(const QByteArray& log)
{
    QByteArray output = log;
    if (output.startsWith(HeaderTitle)) {
        // The title, then the command line up to the first line end that is
        // not inside its quotes.
        bool quoted = false;
        qsizetype end = HeaderTitle.size();
        for (; end < output.size() && (quoted || output.at(end) != '\n'); ++end) {
            if (output.at(end) == '\'')
                quoted = !quoted;
            else if (!quoted && output.at(end) == '\\')
                ++end;
        }
        output.remove(0, end);
    }
    // The decisions under it say what was done, never why a run failed: they
    // end at the first empty line.
    if (qsizetype at = 0; (at = output.indexOf(DecisionsTitle)) >= 0 && output.left(at).trimmed().isEmpty()) {
        const qsizetype end = output.indexOf("\n\n", at);
        output.remove(0, end < 0 ? output.size() : end);
    }
    const QString text = EncoderLogText(output);
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    QStringView lastOther;
    bool closing = false;
    for (auto at = lines.crbegin(); at != lines.crend(); ++at) {
        const QStringView line = at->trimmed();
        if (line.isEmpty() || IsProgressLine(line) || IsConfinementLine(line) || IsStatisticsLine(line))
            continue;
        if (IsClosingLine(line)) {
            closing = true;
            continue;
        }
        if (StatesError(line))
            return AsUserReads(line);
        if (lastOther.isEmpty())
            lastOther = line;
    }
    if (!lastOther.isEmpty())
        return AsUserReads(lastOther);
    return closing ? QStringLiteral("Conversion failed!") : QString();
}
