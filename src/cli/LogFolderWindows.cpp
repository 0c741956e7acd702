/*
 * Opens a log on Windows by checking what holds its name first: a link, a junction or anything
 * that is not a file is refused, and otherwise the file is opened for writing and emptied.
 */
#include "cli/LogFolder.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

#include <QFileInfo>

bool OpenLogFile(const QString& path, QFile& file, QString* reason)
{
    // A link or a junction of the log's name is not written through.
    const QFileInfo there(path);
    if (there.isSymLink() || there.isJunction()) {
        *reason = QStringLiteral("it is a link, and a log is never written through one");
        return false;
    }
    // A name with nothing there passes and is created by the open below.
    if (there.exists() && !there.isFile()) {
        *reason = QStringLiteral("it is not a regular file");
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

#endif
