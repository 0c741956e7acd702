#include "cli/LogFolder.h"

#include <QtGlobal>

#ifndef Q_OS_WIN

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString KindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("it is a link, and a log is never written through one");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a pipe, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a regular file");
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a regular file");
    return QStringLiteral("it is not a regular file");
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool OpenLogFile(const QString& path, QFile& file, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW: a link of the log's name, to a file or to nothing, is
    // refused rather than written through or created at its far end.
    // O_NONBLOCK: opening a pipe for writing would otherwise wait, beyond
    // the reach of any signal, until something reads it. O_TRUNC waits
    // until the file is known to be regular.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        const int error = errno;
        struct stat there {
        };
        *reason = ::lstat(name.constData(), &there) == 0 && !S_ISREG(there.st_mode) ? KindOf(there.st_mode)
                                                                                    : ErrorText(error);
        return false;
    }
    struct stat opened {
    };
    if (::fstat(fd, &opened) != 0) {
        *reason = ErrorText(errno);
    } else if (!S_ISREG(opened.st_mode)) {
        // A pipe with a reader, or a device, opens all the same.
        *reason = KindOf(opened.st_mode);
    } else if (opened.st_nlink > 1) {
        // Another name of the same file may be someone else's.
        *reason = QStringLiteral("the file has other names (hard links), which would be written too");
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
        *reason = ErrorText(errno);
    } else if (file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        return true;
    } else {
        *reason = file.errorString();
    }
    ::close(fd);
    return false;
}

#endif
