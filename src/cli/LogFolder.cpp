#include "cli/LogFolder.h"

#include "core/platform/PathRules.h"

#include <QDir>
#include <QFileInfo>

LogFolder::LogFolder(const QString& folder) : m_folder(AppendSeparator(QFileInfo(folder).absoluteFilePath())) {}

bool LogFolder::prepare(QString* error) const
{
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("The log folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    if (!QFileInfo(m_folder).isWritable()) {
        *error =
            QStringLiteral("The log folder \"%1\" cannot be written into.").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    return true;
}

void LogFolder::taskStarted(int index, const QString& input)
{
    QString name = FileNamePart(input) + QStringLiteral(".log");
    if (m_names.contains(name))
        name = FileNamePart(input) + QStringLiteral("_%1.log").arg(index + 1);
    m_names.insert(name);
    m_file.close();
    m_file.setFileName(m_folder + name);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(m_file.errorString());
}

void LogFolder::write(const QByteArray& output)
{
    if (!m_file.isOpen())
        return;
    // Flushed at once: someone may be following the file.
    if (m_file.write(output) != output.size() || !m_file.flush()) {
        fail(m_file.errorString());
        m_file.close();
    }
}

QString LogFolder::taskFinished()
{
    const QString file = m_file.fileName();
    m_file.close();
    return file;
}

QString LogFolder::takeFailure()
{
    if (m_failure.isEmpty() || m_failureTaken)
        return QString();
    m_failureTaken = true;
    return m_failure;
}

void LogFolder::fail(const QString& reason)
{
    if (m_failure.isEmpty())
        m_failure = QStringLiteral("The log \"%1\" cannot be written: %2")
                        .arg(QDir::toNativeSeparators(m_file.fileName()), reason);
}
