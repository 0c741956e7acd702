#include "core/conversion/EncoderLog.h"

#include "core/conversion/BatchEngine.h"
#include "core/tasks/TaskQueue.h"

#include <QStringList>

void KeepEncoderLogs(BatchEngine& engine, TaskQueue& tasks)
{
    QObject::connect(&engine, &BatchEngine::taskStarted, &tasks, [&tasks](int index) { tasks.clearLog(index); });
    QObject::connect(&engine, &BatchEngine::encoderOutput, &tasks,
                     [&tasks](int index, const QByteArray& chunk) { tasks.appendLog(index, chunk); });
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

QString LastLogLine(const QByteArray& log)
{
    const QStringList lines = EncoderLogText(log).split(u'\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!line->trimmed().isEmpty())
            return line->trimmed();
    }
    return QString();
}
