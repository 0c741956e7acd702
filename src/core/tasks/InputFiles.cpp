#include "core/tasks/InputFiles.h"

#include "core/platform/FileKind.h"
#include "core/platform/PathRules.h"
#include "core/tasks/MediaNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

namespace {

// The lines of a list file, each one path; CR LF and LF both end a line.
// A pipe or a device in its place would never end.
QStringList ReadListFile(const QString& listFile)
{
    if (!IsRegularFile(listFile))
        return {};
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream lines(&file);
    QStringList paths;
    QString line;
    while (lines.readLineInto(&line))
        paths.append(line);
    return paths;
}

bool IsListFile(const QString& path)
{
    const QString name = FileNamePart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && name.mid(dot).compare(QStringLiteral(".tmp"), Qt::CaseInsensitive) == 0;
}

} // namespace

CommandLineInputs GatherCommandLineInputs(const QStringList& arguments, const QStringList& extensions,
                                          const QString& inputMask)
{
    CommandLineInputs inputs;
    if (arguments.isEmpty())
        return inputs;
    const QStringList entries = IsListFile(arguments.first()) ? ReadListFile(arguments.first()) : arguments;
    for (const QString& entry : entries) {
        const QFileInfo info(entry);
        if (info.isDir()) {
            inputs.files += AcceptedFilesIn(entry, inputMask);
        } else if (!info.exists()) {
            inputs.missing.append(entry);
        } else if (!IsRegularFile(entry)) {
            inputs.notRegular.append(entry);
        } else if (HasInputExtension(entry, extensions)) {
            inputs.files.append(entry);
        } else {
            inputs.notAccepted.append(entry);
        }
    }
    return inputs;
}

QStringList AcceptedFilesIn(const QString& folder, const QString& inputMask)
{
    // Without QDir::Hidden and QDir::System hidden and system entries stay
    // out, and without QDir::CaseSensitive the patterns ignore case.
    const QStringList names =
        QDir(folder).entryList(inputMask.split(u';', Qt::SkipEmptyParts), QDir::Files, QDir::Name | QDir::IgnoreCase);
    const QString prefix = AppendSeparator(folder);
    QStringList files;
    files.reserve(names.size());
    for (const QString& name : names) {
        const QString file = prefix + name;
        if (IsRegularFile(file))
            files.append(file);
    }
    return files;
}

QStringList WithoutRepeats(const QStringList& paths)
{
    QStringList kept;
    kept.reserve(paths.size());
    QSet<QString> seen;
    seen.reserve(paths.size());
    for (const QString& path : paths) {
        if (!seen.contains(path)) {
            seen.insert(path);
            kept.append(path);
        }
    }
    return kept;
}
