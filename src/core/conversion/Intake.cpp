#include "core/conversion/Intake.h"

#include "core/conversion/ProbedTask.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TaskQueue.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>

namespace {

// How long one chunk may take to enter, the queue's listeners included in
// the count as far as they run before the next file: a quarter of a frame.
constexpr qint64 EnterChunkNs = 4'000'000;
// The pause between two chunks. Each chunk makes a list that shows the
// queue lay itself out and paint again; far apart enough, that is done
// a few dozen times a second, not once for every probe that ends.
constexpr int EnterGapMs = 25;

// Each file probed, with its subfolder.
QList<IntakeFile> WithSubfolders(const QStringList& files, const QHash<QString, QString>& subfolders)
{
    QList<IntakeFile> taken;
    taken.reserve(files.size());
    for (const QString& file : files)
        taken.append({file, subfolders.value(file), true});
    return taken;
}

} // namespace

Intake::Intake(TaskQueue& tasks, const QString& encoderPath, QObject* parent)
    : QObject(parent), m_tasks(tasks), m_probes(encoderPath)
{
    connect(&m_probes, &ProbeService::probed, this, &Intake::takeFindings);
    m_enterTurn.setSingleShot(true);
    m_enterTurn.setInterval(EnterGapMs);
    connect(&m_enterTurn, &QTimer::timeout, this, &Intake::enterReady);
}

void Intake::append(const QList<IntakeFile>& files)
{
    appendFiles(files, false);
}

void Intake::appendFiles(const QList<IntakeFile>& files, bool listed)
{
    QStringList toProbe;
    bool queued = false;
    for (const IntakeFile& file : files) {
        if (m_tasks.contains(file.path) || m_waitingPaths.contains(file.path))
            continue;
        // A pipe would keep its probe waiting and a device is no video, also
        // behind a link; such entries are passed over like other files that
        // are no videos. A file that has gone is left to its probe. What a
        // folder listing just found is a regular file (ListFolderFiles).
        if (!listed) {
            const QFileInfo info(file.path);
            if (info.exists() && !info.isFile())
                continue;
        }
        m_waiting.push_back({file.path, file.subfolder, file.probe, false, {}});
        m_waitingPaths.insert(file.path);
        if (file.probe)
            toProbe.append(file.path);
        queued = true;
    }
    // In one go: the probes start on a turn of their own.
    m_probes.enqueue(toProbe);
    if (!queued)
        return;
    const QPointer<Intake> alive(this);
    emit waitingChanged();
    if (!alive)
        return;
    noteBusy();
    if (alive)
        enterReady();
}

void Intake::append(const QStringList& files, const QHash<QString, QString>& subfolders)
{
    appendFiles(WithSubfolders(files, subfolders), false);
}

void Intake::appendFolder(const QString& folder, const IntakeRules& rules)
{
    const FolderFiles listed = ListFolderFiles(folder, rules.folders);
    appendFiles(WithSubfolders(listed.files, listed.subfolders), true);
}

void Intake::appendDropped(const QStringList& paths, const IntakeRules& rules)
{
    FolderFiles dropped;
    for (const QString& path : paths) {
        if (path.size() > MaxDroppedPathLength)
            continue;
        if (QFileInfo(path).isDir()) {
            const FolderFiles listed = ListFolderFiles(path, rules.folders);
            dropped.files += listed.files;
            for (auto it = listed.subfolders.cbegin(); it != listed.subfolders.cend(); ++it) {
                if (!dropped.subfolders.contains(it.key()))
                    dropped.subfolders.insert(it.key(), it.value());
            }
        } else if (HasInputExtension(path, rules.extensions)) {
            dropped.files.append(path);
        }
    }
    append(dropped.files, dropped.subfolders);
}

void Intake::appendCommandLine(const QStringList& arguments, const IntakeRules& rules)
{
    // One list, so that the files keep the order they were named in
    // whatever order their probes end.
    InputGathering how;
    how.recursive = rules.folders.includeSubfolders;
    const CommandLineInputs inputs = GatherCommandLineInputs(arguments, rules.extensions, rules.folders.mask, how);
    QStringList files;
    QHash<QString, QString> subfolders;
    for (const QString& file : inputs.files) {
        const QString absolute = QFileInfo(file).absoluteFilePath();
        files.append(absolute);
        if (rules.folders.keepFolderStructure && inputs.subfolders.contains(file))
            subfolders.insert(absolute, inputs.subfolders.value(file));
    }
    append(files, subfolders);
}

QList<WaitingFile> Intake::waitingFiles() const
{
    QList<WaitingFile> files;
    files.reserve(qsizetype(m_waiting.size()));
    for (const Waiting& file : m_waiting)
        files.append({file.path, file.subfolder});
    return files;
}

void Intake::clear()
{
    const bool adding = isBusy();
    m_enterTurn.stop();
    m_probes.clear();
    m_waiting.clear();
    m_waitingPaths.clear();
    const QPointer<Intake> alive(this);
    emit waitingChanged();
    if (alive && adding)
        finishAdding();
}

void Intake::afterAdding(std::function<void()> then)
{
    if (!isBusy())
        then();
    else
        m_afterAdding.append(std::move(then));
}

void Intake::takeFindings(const QString& path, const ProbeFindings& findings)
{
    // The probes end in the order the probed files were queued: this is the
    // first of them still without findings.
    for (Waiting& file : m_waiting) {
        if (!file.probe || file.probed)
            continue;
        if (file.path != path)
            continue;
        file.probed = true;
        file.findings = findings;
        break;
    }
    // The files enter on a turn of their own, with those whose probes end
    // meanwhile.
    if (frontReady() && !m_enterTurn.isActive())
        m_enterTurn.start();
}

bool Intake::frontReady() const
{
    return !m_waiting.empty() && (m_waiting.front().probed || !m_waiting.front().probe);
}

void Intake::enterReady()
{
    if (m_entering)
        return;
    const QPointer<Intake> alive(this);
    QElapsedTimer chunkTime;
    chunkTime.start();
    QList<ltvItemData> chunk;
    QStringList paths;
    m_entering = true;
    while (frontReady() && (chunk.isEmpty() || chunkTime.nsecsElapsed() < EnterChunkNs)) {
        const Waiting file = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_waitingPaths.remove(file.path);
        if (file.probe) {
            if (m_probedInputs)
                m_probedInputs->insert(file.path, NoteProbedInput(file.path, file.findings.facts));
            emit probed(file.path, file.findings);
            if (!alive)
                return;
        }
        ltvItemData task =
            TaskFromProbe(file.path, file.findings, m_profileExt ? m_profileExt() : QStringLiteral(".mp4"));
        task.Subfolder = file.subfolder;
        chunk.append(task);
        paths.append(file.path);
    }
    m_tasks.append(chunk);
    for (const QString& path : std::as_const(paths)) {
        emit entered(path);
        if (!alive)
            return;
    }
    m_entering = false;
    if (frontReady())
        m_enterTurn.start();
    else if (!paths.isEmpty() && m_waiting.empty())
        finishAdding();
}

void Intake::finishAdding()
{
    const QList<std::function<void()>> then = std::exchange(m_afterAdding, {});
    const QPointer<Intake> alive(this);
    for (const std::function<void()>& step : then) {
        step();
        if (!alive)
            return;
    }
    emit drained();
    if (alive)
        noteBusy();
}

void Intake::noteBusy()
{
    const bool busy = isBusy();
    if (busy == m_busySaid)
        return;
    m_busySaid = busy;
    emit busyChanged(busy);
}
