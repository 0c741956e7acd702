#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

// Keeps each task's encoder output in a folder, one file a task, named
// after the input file with ".log" added ("clip.avi.log"); a second input
// of the same name in one batch gets its task's number ("clip.avi_3.log").
// The output is written as it arrives, whole and unchanged, so that a log
// can be followed while the task runs and survives whatever ends the
// program. Several tasks may run at once, each writing its own file.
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
    // Ends the log of task `index`; returns its file.
    QString taskFinished(int index);
    // The reason a log could not be written, once; empty otherwise.
    QString takeFailure();

private:
    void fail(const QFile& file, const QString& reason);

    QString m_folder;
    QSet<QString> m_names;
    // The open log of each running task.
    QHash<int, std::shared_ptr<QFile>> m_files;
    QString m_failure;
    bool m_failureTaken = false;
};
