#pragma once

#include "core/conversion/BatchEngine.h"
#include "core/conversion/ProbeService.h"
#include "core/tasks/InputFiles.h"
#include "core/tasks/QueueFile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class TaskQueue;

// What a route that adds files accepts: a file named by itself when its
// extension is one of `extensions`, a folder read as `folders` says.
struct IntakeRules {
    QStringList extensions;
    FolderReading folders;
};

// One file to take in, with the output subfolder it keeps (empty for none).
// A file taken without a probe enters at once, when every file before it
// has entered, and its task has no length until a conversion tells it.
struct IntakeFile {
    QString path;
    QString subfolder;
    bool probe = true;
};

// Where every file that joins a task queue comes in, in the window and in
// framewright-batch alike: the routes that name files, folders or command
// lines are read here, a file that is queued or waiting already (exactly
// as given) is passed over, and so is one that names something other than
// a regular file. The files are probed by the encoder several at once
// (ProbeService), and each enters the queue, in the order it was given, as
// soon as its probe and those of all files before it have ended; nothing
// here ever waits. The files whose probes have ended enter in chunks, each
// one insertion into the queue that takes a few milliseconds, on turns of
// the event loop of their own and a little apart, so that a folder of
// thousands of files never holds up a window that shows the queue. The task
// a file becomes is named with the profile's output type as it stands when
// the file enters.
class Intake final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Intake)

public:
    Intake(TaskQueue& tasks, const QString& encoderPath, QObject* parent = nullptr);

    // "." + the output type the tasks are given (".mp4" until set).
    void setProfileExt(std::function<QString()> profileExt) { m_profileExt = std::move(profileExt); }
    // Where what each probe found is noted, by path, for the batches that
    // convert those files (FactsStillTrue); nullptr for nowhere.
    void setProbedInputs(QHash<QString, ProbedInput>* noted) { m_probedInputs = noted; }

    // Queues files behind those already waiting.
    void append(const QList<IntakeFile>& files);
    // The same, every file probed, each with its subfolder in `subfolders`.
    void append(const QStringList& files, const QHash<QString, QString>& subfolders = {});
    // The accepted files of a folder (ListFolderFiles).
    void appendFolder(const QString& folder, const IntakeRules& rules);
    // Dropped paths: a folder gives its accepted files, a file is taken when
    // its type is accepted; a path longer than MaxDroppedPathLength is
    // skipped whole, as cut short it would name something else.
    void appendDropped(const QStringList& paths, const IntakeRules& rules);
    // The paths of a command line, or of the ".tmp" list file first on it
    // (GatherCommandLineInputs), each made absolute: a relative path means
    // the folder the program was started from, which a saved queue read at
    // the next start may not share. What is passed over goes without a word.
    void appendCommandLine(const QStringList& arguments, const IntakeRules& rules);

    // Files still to enter the queue.
    qsizetype pending() const { return qsizetype(m_waiting.size()); }
    bool isBusy() const { return pending() > 0; }
    // Those files, in the order they were given, each with its subfolder.
    QList<WaitingFile> waitingFiles() const;
    // Drops the files still waiting; none of them is reported afterwards.
    void clear();
    // Runs `then` once every file queued so far has entered the queue: at
    // once when none is waiting.
    void afterAdding(std::function<void()> then);

    // The probing itself, for its limits.
    ProbeService& probes() { return m_probes; }

    static constexpr qsizetype MaxDroppedPathLength = 253;

signals:
    // What the probe of `path` found, just before its task enters.
    void probed(const QString& path, const ProbeFindings& findings);
    // The task of `path` has entered the queue.
    void entered(const QString& path);
    // The last waiting file has entered the queue, or the waiting files
    // were dropped.
    void drained();
    // Files were queued, or dropped.
    void waitingChanged();
    // isBusy() changed: files wait to enter, or none does any more.
    void busyChanged(bool busy);

private:
    struct Waiting {
        QString path;
        QString subfolder;
        bool probe = true;
        bool probed = false;
        ProbeFindings findings;
    };

    // `listed`: the files come from a folder listing, which took only
    // regular files.
    void appendFiles(const QList<IntakeFile>& files, bool listed);
    void takeFindings(const QString& path, const ProbeFindings& findings);
    // Lets in the files at the front whose probes have ended, as many as
    // one chunk takes; the next chunk enters on a later turn.
    void enterReady();
    bool frontReady() const;
    void finishAdding();
    void noteBusy();

    TaskQueue& m_tasks;
    ProbeService m_probes;
    std::function<QString()> m_profileExt;
    QHash<QString, ProbedInput>* m_probedInputs = nullptr;
    // The files waiting, in order, and their paths.
    std::deque<Waiting> m_waiting;
    QSet<QString> m_waitingPaths;
    QList<std::function<void()>> m_afterAdding;
    // The next chunk's turn.
    QTimer m_enterTurn;
    bool m_busySaid = false;
    // Set while files enter: a listener that queues more does not enter
    // them from inside the loop.
    bool m_entering = false;
};
