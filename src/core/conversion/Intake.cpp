#include "core/conversion/Intake.h"

#include "core/conversion/ProbedTask.h"
#include "core/platform/FileKind.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TaskQueue.h"

#include <QFileInfo>
#include <QPointer>

Intake::Intake(TaskQueue& tasks, const QString& encoderPath, QObject* parent)
    : QObject(parent), m_tasks(tasks), m_probes(encoderPath)
{
    connect(&m_probes, &ProbeService::probed, this, &Intake::takeFindings);
}

void Intake::append(const QList<IntakeFile>& files)
{
    bool queued = false;
    for (const IntakeFile& file : files) {
        // A pipe would keep its probe waiting and a device is no video, also
        // behind a link; such entries are passed over like other files that
        // are no videos. A file that has gone is left to its probe.
        if (m_tasks.contains(file.path) || m_waitingPaths.contains(file.path) ||
            (QFileInfo::exists(file.path) && !IsRegularFile(file.path)))
            continue;
        m_waiting.push_back({file.path, file.subfolder, file.probe, false, {}});
        m_waitingPaths.insert(file.path);
        if (file.probe)
            m_probes.enqueue(file.path);
        queued = true;
    }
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
    QList<IntakeFile> taken;
    taken.reserve(files.size());
    for (const QString& file : files)
        taken.append({file, subfolders.value(file), true});
    append(taken);
}

void Intake::appendFolder(const QString& folder, const IntakeRules& rules)
{
    const FolderFiles listed = ListFolderFiles(folder, rules.folders);
    append(listed.files, listed.subfolders);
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

void Intake::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    m_probes.setPaused(paused);
    // Carrying on happens on a turn of its own, never inside the caller
    // that resumed.
    if (!paused)
        QMetaObject::invokeMethod(this, &Intake::enterReady, Qt::QueuedConnection);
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
    enterReady();
}

void Intake::enterReady()
{
    if (m_paused || m_entering)
        return;
    const QPointer<Intake> alive(this);
    bool anyEntered = false;
    m_entering = true;
    while (!m_waiting.empty() && (m_waiting.front().probed || !m_waiting.front().probe)) {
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
        m_tasks.append(task);
        emit entered(file.path);
        if (!alive)
            return;
        anyEntered = true;
        if (m_paused)
            break;
    }
    m_entering = false;
    if (anyEntered && m_waiting.empty())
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
