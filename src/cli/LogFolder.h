#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

// Keeps each task's encoder output in a folder, one file a task, named
// after the input file with ".log" added ("clip.avi.log"); a second input
// of the same name in one batch gets its task's number ("clip.avi_3.log").
// The output is written as it arrives, whole and unchanged, so that a log
// can be followed while the task runs and survives whatever ends the
// program. Several tasks may run at once, each writing its own file.
//
// The folder may be shared (a cluster's log folder), so what holds a log's
// name is not trusted: a log is only ever a new file or a regular file of
// that name, never written through a link, and never a pipe or a device,
// which could hold the batch up for good. A log that cannot be kept is
// told once, and its task is converted all the same.
class LogFolder final
{
    Q_DISABLE_COPY_MOVE(LogFolder)

public:
    explicit LogFolder(const QString& folder);

    // Creates the folder when it is missing; false with the reason when it
    // cannot be created or written into.
    bool prepare(QString* error) const;

    // Starts the log of task `index`, emptying an older file of that name.
    void taskStarted(int index, const QString& input);
    void write(int index, const QByteArray& output);
    // Ends the log of task `index`; returns its file, or nothing when the
    // log could not be opened at all.
    QString taskFinished(int index);
    // Why logs could not be written, each log's reason once, since the
    // last call.
    QStringList takeFailures();

private:
    void fail(const QString& path, const QString& reason);

    QString m_folder;
    QSet<QString> m_names;
    // The log of each running task, open unless it failed, and its path.
    QHash<int, std::shared_ptr<QFile>> m_files;
    QHash<int, QString> m_paths;
    // The tasks whose log could be opened.
    QSet<int> m_opened;
    QStringList m_failures;
};

// Opens `file` on `path` to write a log into it: a new file, or a regular
// file of that name emptied. Nothing else of that name is opened or
// changed (no link is followed, no pipe waited on); false with the reason,
// which names what is there.
bool OpenLogFile(const QString& path, QFile& file, QString* reason);
