#include "core/conversion/OutputPath.h"

#include "core/platform/FileIdentity.h"
#include "core/platform/PathRules.h"
#include "core/tasks/InputFiles.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TimeText.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The same file named two ways ("/v/./a.avi", a link, a hard link) must
// count as the input too, or the encoder would overwrite the file it reads.
bool isUnwritable(const QString& path, const ltvItemData& task, const std::function<bool(const QString&)>& isTaken)
{
    return path == task.FileName || QDir::cleanPath(path) == QDir::cleanPath(task.FileName) ||
           IsSameFile(path, task.FileName) || (isTaken && isTaken(path));
}

QString OutputNameOf(const ltvItemData& task)
{
    // An emptied name would leave only the extension, a hidden file whose
    // format ffmpeg cannot tell; the input's own name is what a fresh row has.
    return task.OutputName.isEmpty() ? InputOutputName(task.FileName) : task.OutputName;
}

// The name and extension make one file name in the task's folder. The names
// are checked where they come in (a saved queue, a typed name, a profile's
// type); this is the last word, so that a name that got past them still
// cannot put an output anywhere else.
bool IsOwnFileName(const ltvItemData& task, const QString& profileExt)
{
    const QString fileName = OutputNameOf(task) + profileExt;
    return IsPlainOutputName(task.OutputName, task.FileName) && FileNamePart(fileName) == fileName &&
           fileName != QStringLiteral(".") && fileName != QStringLiteral("..");
}

} // namespace

QString BuildOutputPath(const QString& folderText, const ltvItemData& task, const QString& profileExt, int taskIndex,
                        bool overwrite, const std::function<FileKind(const QString&)>& kindOf,
                        const std::function<bool(const QString&)>& isTaken)
{
    if (!IsOwnFileName(task, profileExt))
        return QString();
    const QString folder = AppendSeparator(folderText);
    const QString name = OutputNameOf(task);
    const auto usable = [&](const QString& path) {
        if (isUnwritable(path, task, isTaken))
            return false;
        const FileKind kind = kindOf(path);
        return kind == FileKind::Nothing ||
               (overwrite && (kind == FileKind::RegularFile || kind == FileKind::LinkToRegularFile));
    };
    const QString plain = folder + name + profileExt;
    if (usable(plain))
        return plain;

    const QString indexedStem = folder + name + u'_' + QString::number(taskIndex + 1);
    QString indexed = indexedStem + profileExt;
    for (int further = 2; !usable(indexed); ++further)
        indexed = indexedStem + u'_' + QString::number(further) + profileExt;
    return indexed;
}

QString FinishedOutputOf(const QString& folderText, const ltvItemData& task, const QString& profileExt)
{
    if (!IsOwnFileName(task, profileExt))
        return QString();
    const QString path = TaskOutputFolder(folderText, task) + OutputNameOf(task) + profileExt;
    if (isUnwritable(path, task, {}))
        return QString();
    const FileKind kind = KindOfFileAt(path);
    if (kind != FileKind::RegularFile && kind != FileKind::LinkToRegularFile)
        return QString();
    return QFileInfo(path).size() > 0 ? path : QString();
}

QString TaskOutputFolder(const QString& folderText, const ltvItemData& task)
{
    const QString folder = AppendSeparator(folderText);
    if (task.Subfolder.isEmpty() || !IsPlainSubfolder(task.Subfolder))
        return folder;
    return AppendSeparator(folder + QDir::toNativeSeparators(task.Subfolder));
}

QString ClipSwitches(const ltvItemData& task)
{
    QString switches;
    if (task.ClipStartSec != task.SourceStartSec)
        switches += QStringLiteral(" -ss ") + task.ClipStart;
    if (task.ClipLengthSec != task.DurationSec)
        switches += QStringLiteral(" -t ") + SecondsInTenthsText(task.ClipLengthSec);
    return switches;
}
