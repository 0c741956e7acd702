#include "core/platform/FileKind.h"

#ifdef Q_OS_WIN

#include <QFileInfo>

// Windows has no pipes or devices among a folder's entries; a link is a
// symbolic link or a junction.
FileKind KindOfFileAt(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return info.exists() && info.isFile() ? FileKind::LinkToRegularFile : FileKind::Other;
    if (!info.exists())
        return FileKind::Nothing;
    return info.isFile() ? FileKind::RegularFile : FileKind::Other;
}

bool IsRegularFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

#endif
