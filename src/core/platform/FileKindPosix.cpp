/*
 * Classifies a name on POSIX systems: lstat looks at the entry itself, and only a symbolic link is
 * then followed with stat.
 */
#include "core/platform/FileKind.h"

#ifndef Q_OS_WIN

#include <QFile>
#include <sys/stat.h>

FileKind KindOfFileAt(const QString& path)
{
    struct stat entry {
    };
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return FileKind::Nothing;
    if (S_ISREG(entry.st_mode))
        return FileKind::RegularFile;
    // A link that leads nowhere, or to a folder or a device, falls through to Other.
    if (S_ISLNK(entry.st_mode) && IsRegularFile(path))
        return FileKind::LinkToRegularFile;
    return FileKind::Other;
}

bool IsRegularFile(const QString& path)
{
    struct stat target {
    };
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &target) == 0 && S_ISREG(target.st_mode);
}

#endif
