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
    auto file = std::make_shared<QFile>(m_folder + name);
    m_files.insert(index, file);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(*file, file->errorString());
}

void LogFolder::write(int index, const QByteArray& output)
{
    const std::shared_ptr<QFile> file = m_files.value(index);
    if (!file || !file->isOpen())
        return;
    // Flushed at once: someone may be following the file.
    if (file->write(output) != output.size() || !file->flush()) {
        fail(*file, file->errorString());
        file->close();
    }
}

QString LogFolder::taskFinished(int index)
{
    const std::shared_ptr<QFile> file = m_files.take(index);
    return file ? file->fileName() : QString();
}

QString LogFolder::takeFailure()
{
    if (m_failure.isEmpty() || m_failureTaken)
        return QString();
    m_failureTaken = true;
    return m_failure;
}

void LogFolder::fail(const QFile& file, const QString& reason)
{
    if (m_failure.isEmpty())
        m_failure = QStringLiteral("The log \"%1\" cannot be written: %2")
                        .arg(QDir::toNativeSeparators(file.fileName()), reason);
}
