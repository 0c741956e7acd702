#include "core/conversion/EncoderLog.h"

#include "core/conversion/BatchEngine.h"
#include "core/conversion/EncoderCommand.h"
#include "core/tasks/TaskQueue.h"

#include <QHash>
#include <QList>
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

bool IsConfinementLine(QStringView line)
{
    return line.startsWith(u"wmaspi: confined") || line.startsWith(u"wmaspi: unconfined");
}

bool IsClosingLine(QStringView line)
{
    return line == u"Conversion failed!";
}

// ffmpeg's and the system's ways of saying that something went wrong, in
// lower case. Warnings that a run survives ("Past duration … too large",
// "deprecated pixel format") say none of these.
const QStringView ErrorWords[] = {
    u"error",        u"invalid",       u"failed",         u"cannot",
    u"can't",        u"could not",     u"couldn't",       u"unable",
    u"not found",    u"no such",       u"denied",         u"not permitted",
    u"no space",     u"not supported", u"unsupported",    u"unknown",
    u"unrecognized", u"refused",       u"already exists", u"not a regular file",
    u"is gone",      u"changed while", u"not read",       u"nothing was converted",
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
        if (line.isEmpty() || IsProgressLine(line) || IsConfinementLine(line))
            continue;
        if (IsClosingLine(line)) {
            closing = true;
            continue;
        }
        if (StatesError(line))
            return line.toString();
        if (lastOther.isEmpty())
            lastOther = line;
    }
    if (!lastOther.isEmpty())
        return lastOther.toString();
    return closing ? QStringLiteral("Conversion failed!") : QString();
}
