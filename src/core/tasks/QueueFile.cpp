#include "core/tasks/QueueFile.h"

#include "core/storage/TNewInifile.h"
#include "core/tasks/InputFiles.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TaskStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QByteArray Header = "[Framewright queue]";
// Version 1 is a task's eleven texts; version 2 adds its output subfolder.
// Version 3 always has the subfolder and adds the folder the file was
// written from and the files still waiting for their probes; earlier
// versions wrote input paths as they were given, possibly relative ones.
const QByteArray VersionLine = "Version=1";
const QByteArray VersionLineWithSubfolders = "Version=2";
const QByteArray VersionLineWithFolder = "Version=3";
constexpr char FolderKey[] = "Folder";
constexpr char WaitingKey[] = "Waiting";
constexpr char WaitingFileKey[] = "File";
constexpr char CountKey[] = "Count";
constexpr char TaskSectionPrefix[] = "[Task ";

// Backslash, and every control character as \n, \r, \t or \xHH: a text
// then stays on its own line whatever it holds. Appended to `out`: a queue
// of thousands of tasks is one buffer, made in a few milliseconds.
void AppendEscaped(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const auto special = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '\\' || byte < 0x20 || byte == 0x7f;
    };
    // Nearly every text has nothing to escape.
    if (std::none_of(utf8.cbegin(), utf8.cend(), special)) {
        out += utf8;
        return;
    }
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (special(c))
            out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            out += c;
    }
}

// "key=escaped value" and its line end.
void AppendLine(QByteArray& out, const char* key, const QString& text)
{
    out += key;
    out += '=';
    AppendEscaped(out, text);
    out += '\n';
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

struct ParsedQueue {
    QList<ltvItemData> tasks;
    QList<WaitingFile> waiting;
    // Empty when the file does not tell.
    QString folder;
};

bool ReadValue(const QByteArray& line, const char* expectedKey, QString* text)
{
    QByteArray key;
    QByteArray value;
    return SplitLine(line, &key, &value) && key == expectedKey && Unescape(value, text);
}

// Reads the content; `problem` set when any line is not where and what it
// should be.
ParsedQueue Parse(const QByteArray& content, QString* problem)
{
    QList<QByteArray> lines = content.split('\n');
    // Every line, the last included, ends in a line end.
    if (lines.isEmpty() || !lines.last().isEmpty()) {
        *problem = QStringLiteral("the file ends in the middle of a line");
        return {};
    }
    lines.removeLast();
    const QByteArray version = lines.size() >= 2 ? lines.at(1) : QByteArray();
    const bool withFolder = version == VersionLineWithFolder;
    const bool withSubfolders = withFolder || version == VersionLineWithSubfolders;
    if (lines.size() < 3 || lines.at(0) != Header || (version != VersionLine && !withSubfolders)) {
        *problem = QStringLiteral("the file does not start as a queue file does");
        return {};
    }
    ParsedQueue parsed;
    qsizetype at = 2;
    if (withFolder && !ReadValue(lines.value(at++), FolderKey, &parsed.folder)) {
        *problem = QStringLiteral("the line \"%1\" is damaged").arg(QString::fromLatin1(FolderKey));
        return {};
    }
    QByteArray key;
    QByteArray value;
    bool countOk = false;
    const int count = SplitLine(lines.value(at++), &key, &value) && key == CountKey ? value.toInt(&countOk) : -1;
    const qsizetype perTask = 1 + TaskSubItemCount + 1 + (withSubfolders ? 1 : 0);
    const qsizetype taskLines = at + qsizetype(count) * perTask;
    if (!countOk || count < 0 || (withFolder ? lines.size() <= taskLines : lines.size() != taskLines)) {
        *problem = QStringLiteral("the number of tasks does not match the file's content");
        return {};
    }
    parsed.tasks.reserve(count);
    for (int task = 0; task < count; ++task) {
        const qsizetype first = at + task * perTask;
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
        parsed.tasks.append(record);
    }
    if (!withFolder)
        return parsed;

    bool waitingOk = false;
    const int waiting =
        SplitLine(lines.at(taskLines), &key, &value) && key == WaitingKey ? value.toInt(&waitingOk) : -1;
    if (!waitingOk || waiting < 0 || lines.size() != taskLines + 1 + qsizetype(waiting) * 2) {
        *problem = QStringLiteral("the number of waiting files does not match the file's content");
        return {};
    }
    for (int file = 0; file < waiting; ++file) {
        const qsizetype first = taskLines + 1 + file * 2;
        WaitingFile entry;
        if (!ReadValue(lines.at(first), WaitingFileKey, &entry.path) ||
            !ReadValue(lines.at(first + 1), TaskFieldKey(TaskSubfolderField), &entry.subfolder) ||
            !IsPlainSubfolder(entry.subfolder)) {
            *problem = QStringLiteral("waiting file %1 is damaged").arg(file + 1);
            return {};
        }
        parsed.waiting.append(entry);
    }
    return parsed;
}

QueueReading PutAside(const QString& path, const QString& problem)
{
    const QString aside = DamagedQueueFilePath(path);
    QFile::remove(aside);
    QFile::rename(path, aside);
    QueueReading reading;
    reading.problem = problem;
    return reading;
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

QString UnresolvedQueueFilePath(const QString& queueFile)
{
    return queueFile + QStringLiteral(".relative");
}

QByteArray QueueFileContent(const QList<ltvItemData>& tasks, const QList<WaitingFile>& waiting)
{
    // Whatever folder the program is started from next, the inputs are found.
    const auto absolute = [](const QString& input) {
        return QDir::isRelativePath(input) && !input.isEmpty() ? QFileInfo(input).absoluteFilePath() : input;
    };
    QByteArray content;
    // About what a task takes, so that the buffer grows once or twice.
    content.reserve(256 + tasks.size() * 400 + waiting.size() * 200);
    content += Header + '\n' + VersionLineWithFolder + '\n';
    AppendLine(content, FolderKey, QDir::currentPath());
    content += CountKey + QByteArray(1, '=') + QByteArray::number(tasks.size()) + '\n';
    for (int task = 0; task < tasks.size(); ++task) {
        content += TaskSectionPrefix + QByteArray::number(task + 1) + "]\n";
        const ltvItemData& record = tasks.at(task);
        AppendLine(content, TaskFieldKey(-1), absolute(record.FileName));
        for (int field = 0; field < TaskSubItemCount; ++field)
            AppendLine(content, TaskFieldKey(field), TaskField(record, field));
        AppendLine(content, TaskFieldKey(TaskSubfolderField), record.Subfolder);
    }
    content += WaitingKey + QByteArray(1, '=') + QByteArray::number(waiting.size()) + '\n';
    for (const WaitingFile& file : waiting) {
        AppendLine(content, WaitingFileKey, absolute(file.path));
        AppendLine(content, TaskFieldKey(TaskSubfolderField), file.subfolder);
    }
    return content;
}

void WriteQueueBytes(const QString& path, const QByteArray& content)
{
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

void WriteQueueFile(const QString& path, const QList<ltvItemData>& tasks, const QList<WaitingFile>& waiting)
{
    WriteQueueBytes(path, QueueFileContent(tasks, waiting));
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
    const ParsedQueue parsed = Parse(content, &problem);
    if (!problem.isEmpty())
        return PutAside(path, problem);

    QueueReading reading;
    const auto exists = [&inputExists](const QString& input) {
        return inputExists ? inputExists(input) : QFileInfo::exists(input);
    };
    // An absolute path; empty when a relative one cannot be placed.
    const auto resolve = [&](const QString& input) {
        if (!QDir::isRelativePath(input) || input.isEmpty())
            return input;
        if (!parsed.folder.isEmpty())
            return QDir::cleanPath(QDir(parsed.folder).absoluteFilePath(input));
        // Without the folder, the current one is where the earlier version
        // looked for it, and right when started from the same place.
        const QString here = QFileInfo(input).absoluteFilePath();
        return exists(here) ? here : QString();
    };
    for (ltvItemData task : parsed.tasks) {
        const QString input = resolve(task.FileName);
        if (input.isEmpty()) {
            reading.unresolved.append(task.FileName);
            continue;
        }
        if (!exists(input))
            continue;
        SetTaskField(task, -1, input);
        // A run cut short by the end of the program stopped there.
        const std::optional<TaskStatus> status = TaskStatusFromText(task.Status);
        if (status == TaskStatus::Converting || status == TaskStatus::Paused)
            SetTaskField(task, 2, TaskStatusText(TaskStatus::Stop));
        reading.tasks.append(task);
    }
    for (WaitingFile file : parsed.waiting) {
        file.path = resolve(file.path);
        if (!file.path.isEmpty() && exists(file.path))
            reading.waiting.append(file);
    }
    // Kept as it is, while the next write replaces the queue file.
    if (!reading.unresolved.isEmpty()) {
        const QString aside = UnresolvedQueueFilePath(path);
        QFile::remove(aside);
        QFile::copy(path, aside);
    }
    return reading;
}
