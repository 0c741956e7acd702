/*
 * Reads a file's identity on POSIX systems with stat, which follows links, as the pair of device
 * and inode numbers.
 */
#include "core/platform/FileIdentity.h"

#ifndef Q_OS_WIN

#include <QFile>
#include <sys/stat.h>

std::optional<FileIdentity> IdentityOf(const QString& path)
{
    struct stat status {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{quint64(status.st_dev), quint64(status.st_ino)};
}

#endif
