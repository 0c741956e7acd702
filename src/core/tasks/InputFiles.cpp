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
                                          const QString& inputMask, const InputGathering& how)
{
    CommandLineInputs inputs;
    if (arguments.isEmpty())
        return inputs;
    const QStringList entries = IsListFile(arguments.first()) ? ReadListFile(arguments.first()) : arguments;
    for (const QString& entry : entries) {
        const QFileInfo info(entry);
        if (info.isDir() && how.recursive) {
            for (const FoundFile& found : AcceptedFilesInTree(entry, inputMask)) {
                inputs.files.append(found.path);
                if (!found.subfolder.isEmpty() && !inputs.subfolders.contains(found.path))
                    inputs.subfolders.insert(found.path, found.subfolder);
            }
        } else if (info.isDir()) {
            inputs.files += AcceptedFilesIn(entry, inputMask);
        } else if (!info.exists()) {
            inputs.missing.append(entry);
        } else if (!IsRegularFile(entry)) {
            inputs.notRegular.append(entry);
        } else if (HasInputExtension(entry, extensions)) {
            inputs.files.append(entry);
        } else if (how.takeAnyNamedFile) {
            inputs.files.append(entry);
            inputs.unchecked.append(entry);
        } else {
            inputs.notAccepted.append(entry);
        }
    }
    return inputs;
}

namespace {

// The endings of a mask made only of "*.ext" patterns, lower case; empty
// when any pattern is more than that. Matching a name's ending against a
// set costs one lookup a file, where the listing's own patterns are tried
// one after another for every file of a folder of thousands.
QSet<QString> PlainEndings(const QStringList& patterns)
{
    QSet<QString> endings;
    for (const QString& pattern : patterns) {
        const QString ending = pattern.mid(2);
        if (!pattern.startsWith(QStringLiteral("*.")) || ending.isEmpty() || ending.contains(u'.') ||
            ending.contains(u'*') || ending.contains(u'?') || ending.contains(u'['))
            return {};
        endings.insert(ending.toLower());
    }
    return endings;
}

bool HasEnding(const QString& name, const QSet<QString>& endings)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && endings.contains(name.mid(dot + 1).toLower());
}

} // namespace

QStringList AcceptedFilesIn(const QString& folder, const QString& inputMask)
{
    // Without QDir::Hidden and QDir::System hidden and system entries stay
    // out, and without QDir::CaseSensitive the patterns ignore case.
    // The entries keep what the listing learnt of each file: a folder of
    // thousands of files is not looked at twice.
    const QStringList patterns = inputMask.split(u';', Qt::SkipEmptyParts);
    const QSet<QString> endings = PlainEndings(patterns);
    const QFileInfoList entries = endings.isEmpty()
                                      ? QDir(folder).entryInfoList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase)
                                      : QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    const QString prefix = AppendSeparator(folder);
    QStringList files;
    files.reserve(entries.size());
    for (const QFileInfo& entry : entries) {
        // A regular file, or a link to one.
        const QString name = entry.fileName();
        if ((endings.isEmpty() || HasEnding(name, endings)) && entry.isFile())
            files.append(prefix + name);
    }
    return files;
}

QList<FoundFile> AcceptedFilesInTree(const QString& folder, const QString& inputMask)
{
    QList<FoundFile> found;
    QSet<QString> visited;
    // Folders still to read, the next one last: an explicit stack rather
    // than recursion, since nothing bounds how deep a tree goes.
    struct Pending {
        QString path;
        QString subfolder;
    };
    QList<Pending> pending{{folder, QString()}};
    while (!pending.isEmpty()) {
        const Pending current = pending.takeLast();
        const QString canonical = QFileInfo(current.path).canonicalFilePath();
        if (canonical.isEmpty() || visited.contains(canonical))
            continue;
        visited.insert(canonical);
        for (const QString& file : AcceptedFilesIn(current.path, inputMask))
            found.append({file, current.subfolder});
        // Links to folders are entered (the visited set ends their loops);
        // hidden folders are left out as hidden files are.
        const QStringList names =
            QDir(current.path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        const QString prefix = AppendSeparator(current.path);
        for (auto name = names.crbegin(); name != names.crend(); ++name)
            pending.append({prefix + *name, current.subfolder.isEmpty() ? *name : current.subfolder + u'/' + *name});
    }
    return found;
}

bool IsPlainSubfolder(const QString& subfolder)
{
    if (subfolder.isEmpty())
        return true;
    for (const QString& part : subfolder.split(u'/')) {
        if (part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral("..") || part.contains(u'\\') ||
            part.contains(QChar(0)))
            return false;
    }
    return true;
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

FolderFiles ListFolderFiles(const QString& folder, const FolderReading& how)
{
    FolderFiles listed;
    if (!how.includeSubfolders) {
        listed.files = AcceptedFilesIn(folder, how.mask);
        return listed;
    }
    for (const FoundFile& found : AcceptedFilesInTree(folder, how.mask)) {
        listed.files.append(found.path);
        if (how.keepFolderStructure && !found.subfolder.isEmpty() && !listed.subfolders.contains(found.path))
            listed.subfolders.insert(found.path, found.subfolder);
    }
    return listed;
}
