#include "core/tasks/QueueFile.h"

#include "core/storage/TNewInifile.h"
#include "core/tasks/InputFiles.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TaskStatus.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QByteArray Header = "[Framewright queue]";
const QByteArray VersionLine = "Version=1";
// A queue with a task whose output goes into a subfolder is written as
// version 2: each task then has one line more. A queue without one stays
// version 1, as earlier versions of the program wrote and can read it.
const QByteArray VersionLineWithSubfolders = "Version=2";
constexpr char CountKey[] = "Count";
constexpr char TaskSectionPrefix[] = "[Task ";

// Backslash, and every control character as \n, \r, \t or \xHH: a text
// then stays on its own line whatever it holds.
QByteArray Escape(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray escaped;
    escaped.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else if (c == '\t')
            escaped += "\\t";
        else if (byte < 0x20 || byte == 0x7f)
            escaped += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            escaped += c;
    }
    return escaped;
}

bool Unescape(const QByteArray& escaped, QString* text)
{
    QByteArray utf8;
    utf8.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char c = escaped.at(i);
        if (c != '\\') {
            utf8 += c;
            continue;
        }
        if (++i >= escaped.size())
            return false;
        switch (escaped.at(i)) {
        case '\\':
            utf8 += '\\';
            break;
        case 'n':
            utf8 += '\n';
            break;
        case 'r':
            utf8 += '\r';
            break;
        case 't':
            utf8 += '\t';
            break;
        case 'x': {
            bool ok = false;
            const int byte = escaped.mid(i + 1, 2).toInt(&ok, 16);
            if (!ok || i + 2 >= escaped.size())
                return false;
            utf8 += char(byte);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    *text = decoder(utf8);
    return !decoder.hasError();
}

// Splits "key=value" at its first "="; false for a line without one.
bool SplitLine(const QByteArray& line, QByteArray* key, QByteArray* value)
{
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0)
        return false;
    *key = line.left(equals);
    *value = line.mid(equals + 1);
    return true;
}

// Reads the content into tasks; an empty result with `problem` set when any
// line is not where and what it should be.
QList<ltvItemData> Parse(const QByteArray& content, QString* problem)
{
    QList<QByteArray> lines = content.split('\n');
    // Every line, the last included, ends in a line end.
    if (lines.isEmpty() || !lines.last().isEmpty()) {
        *problem = QStringLiteral("the file ends in the middle of a line");
        return {};
    }
    lines.removeLast();
    const bool withSubfolders = lines.size() >= 2 && lines.at(1) == VersionLineWithSubfolders;
    if (lines.size() < 3 || lines.at(0) != Header || (lines.at(1) != VersionLine && !withSubfolders)) {
        *problem = QStringLiteral("the file does not start as a queue file does");
        return {};
    }
    QByteArray key;
    QByteArray value;
    bool countOk = false;
    const int count = SplitLine(lines.at(2), &key, &value) && key == CountKey ? value.toInt(&countOk) : -1;
    const qsizetype perTask = 1 + TaskSubItemCount + 1 + (withSubfolders ? 1 : 0);
    if (!countOk || count < 0 || lines.size() != 3 + qsizetype(count) * perTask) {
        *problem = QStringLiteral("the number of tasks does not match the file's content");
        return {};
    }
    QList<ltvItemData> tasks;
    tasks.reserve(count);
    for (int task = 0; task < count; ++task) {
        const qsizetype first = 3 + task * perTask;
        if (lines.at(first) != TaskSectionPrefix + QByteArray::number(task + 1) + ']') {
            *problem = QStringLiteral("task %1 has no header of its own").arg(task + 1);
            return {};
        }
        ltvItemData record;
        for (int field = 0; field <= TaskSubItemCount; ++field) {
            QString text;
            if (!SplitLine(lines.at(first + 1 + field), &key, &value) || key != TaskFieldKey(field - 1) ||
                !Unescape(value, &text)) {
                *problem = QStringLiteral("the line \"%1\" of task %2 is damaged")
                               .arg(QString::fromLatin1(TaskFieldKey(field - 1)))
                               .arg(task + 1);
                return {};
            }
            SetTaskField(record, field - 1, text);
        }
        // Nor did this program write an output name that would leave the
        // output folder or hide the file.
        if (!IsPlainOutputName(record.OutputName, record.FileName)) {
            *problem = QStringLiteral("the line \"%1\" of task %2 is damaged")
                           .arg(QString::fromLatin1(TaskFieldKey(3)))
                           .arg(task + 1);
            return {};
        }
        // A subfolder that climbs out of the output folder or names an
        // absolute path is no subfolder this program wrote.
        if (withSubfolders && (!SplitLine(lines.at(first + 2 + TaskSubItemCount), &key, &value) ||
                               key != TaskFieldKey(TaskSubfolderField) || !Unescape(value, &record.Subfolder) ||
                               !IsPlainSubfolder(record.Subfolder))) {
            *problem = QStringLiteral("the line \"%1\" of task %2 is damaged")
                           .arg(QString::fromLatin1(TaskFieldKey(TaskSubfolderField)))
                           .arg(task + 1);
            return {};
        }
        tasks.append(record);
    }
    return tasks;
}

QueueReading PutAside(const QString& path, const QString& problem)
{
    const QString aside = DamagedQueueFilePath(path);
    QFile::remove(aside);
    QFile::rename(path, aside);
    return {{}, problem};
}

} // namespace

QString QueueFilePathFor(const QString& preferencesFile)
{
    return QFileInfo(preferencesFile).absolutePath() + QStringLiteral("/Queue.ini");
}

QString DamagedQueueFilePath(const QString& queueFile)
{
    return queueFile + QStringLiteral(".damaged");
}

void WriteQueueFile(const QString& path, const QList<ltvItemData>& tasks)
{
    const bool withSubfolders =
        std::any_of(tasks.cbegin(), tasks.cend(), [](const ltvItemData& task) { return !task.Subfolder.isEmpty(); });
    QByteArray content = Header + '\n' + (withSubfolders ? VersionLineWithSubfolders : VersionLine) + '\n' + CountKey +
                         '=' + QByteArray::number(tasks.size()) + '\n';
    for (int task = 0; task < tasks.size(); ++task) {
        content += TaskSectionPrefix + QByteArray::number(task + 1) + "]\n";
        for (int field = 0; field <= TaskSubItemCount; ++field)
            content +=
                TaskFieldKey(field - 1) + QByteArray(1, '=') + Escape(TaskField(tasks.at(task), field - 1)) + '\n';
        if (withSubfolders)
            content += TaskFieldKey(TaskSubfolderField) + QByteArray(1, '=') + Escape(tasks.at(task).Subfolder) + '\n';
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw IniFileError(path, file.errorString());
    if (file.write(content) != content.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw IniFileError(path, reason);
    }
    if (!file.commit())
        throw IniFileError(path, file.errorString());
}

QueueReading ReadQueueFile(const QString& path, const std::function<bool(const QString&)>& inputExists)
{
    if (!QFileInfo::exists(path))
        return {};
    QByteArray content;
    try {
        content = ReadIniFileBytes(path);
    } catch (const IniFileError& error) {
        return PutAside(path, error.reason());
    }

    QString problem;
    const QList<ltvItemData> tasks = Parse(content, &problem);
    if (!problem.isEmpty())
        return PutAside(path, problem);

    QueueReading reading;
    for (ltvItemData task : tasks) {
        const bool exists = inputExists ? inputExists(task.FileName) : QFileInfo::exists(task.FileName);
        if (!exists)
            continue;
        // A run cut short by the end of the program stopped there.
        const std::optional<TaskStatus> status = TaskStatusFromText(task.Status);
        if (status == TaskStatus::Converting || status == TaskStatus::Paused)
            SetTaskField(task, 2, TaskStatusText(TaskStatus::Stop));
        reading.tasks.append(task);
    }
    return reading;
}
