/*
 * Keeps one encoder log file per task in a folder and collects the failures to write them. prepare
 * checks the folder before any task runs; taskStarted opens a file under a name no earlier task
 * took, write appends to it, and taskFinished releases it and returns the path to report. Failures
 * are gathered as messages that takeFailures hands over once each.
 */
#include "cli/LogFolder.h"

#include "core/platform/PathRules.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

// Made absolute and given a trailing separator, so a path is the folder joined to a file name.
LogFolder::LogFolder(const QString& folder) : m_folder(AppendSeparator(QFileInfo(folder).absoluteFilePath())) {}

bool LogFolder::prepare(QString* error) const
{
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("The log folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    // Created but not writable counts as a failure too, since no log could go into it.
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
    // Two inputs with the same file name would share a log, so the later one takes its one-based
    // index: index 3 gets "_4" before ".log".
    if (m_names.contains(name))
        name = FileNamePart(input) + QStringLiteral("_%1.log").arg(index + 1);
    m_names.insert(name);
    const QString path = m_folder + name;
    auto file = std::make_shared<QFile>();
    m_files.insert(index, file);
    m_paths.insert(index, path);
    QString reason;
    // The file is kept in m_files even when it does not open, so write finds it closed and does
    // nothing.
    if (OpenLogFile(path, *file, &reason))
        m_opened.insert(index);
    else
        fail(path, reason);
}

void LogFolder::write(int index, const QByteArray& output)
{
    const std::shared_ptr<QFile> file = m_files.value(index);
    if (!file || !file->isOpen())
        return;
    // Flushed at once: someone may be following the file.
    if (file->write(output) != output.size() || !file->flush()) {
        fail(m_paths.value(index), file->errorString());
        // Closed after a failure, so later writes are skipped and the failure is reported once.
        file->close();
    }
}

QString LogFolder::taskFinished(int index)
{
    const std::shared_ptr<QFile> file = m_files.take(index);
    const QString path = m_paths.take(index);
    // A log that failed while it was written holds what came before.
    return m_opened.remove(index) ? path : QString();
}

QStringList LogFolder::takeFailures()
{
    // Hands over the failures gathered so far and empties the list, so each is told only once.
    return std::exchange(m_failures, {});
}

void LogFolder::fail(const QString& path, const QString& reason)
{
    m_failures << QStringLiteral("The log \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(path), reason);
}
