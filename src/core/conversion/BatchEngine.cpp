#include "core/conversion/BatchEngine.h"
#include "core/conversion/ProbeParse.h"
#include "core/tasks/TimeText.h"

#include "core/conversion/ConversionChoices.h"
#include "core/conversion/EncoderCommand.h"
#include "core/conversion/FrameLimit.h"
#include "core/conversion/OutputPath.h"
#include "core/conversion/PlanEstimate.h"
#include "core/conversion/ProbeService.h"
#include "core/conversion/ProgressParse.h"
#include "core/conversion/QualitySampler.h"
#include "core/conversion/SimultaneousRuns.h"

#include "core/platform/PathRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QPointer>

#include <algorithm>
#include <utility>
#ifdef Q_OS_UNIX
#include "HeldFolder.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace {

bool HasAudio(const ProbeFacts& facts)
{
    return std::any_of(facts.streams.cbegin(), facts.streams.cend(),
                       [](const ProbeStream& s) { return s.kind == ProbeStream::Kind::Audio; });
}

// One key for all the ways of naming a file in one folder: the folder as the
// file system resolves it (links, "..") and the file's name.
QString OutputKey(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absoluteDir().canonicalPath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + u'/' + info.fileName();
}

// Makes the task's subfolder `relative` inside the output folder `root`,
// one part after the other, refusing a link anywhere: the root itself, a
// part already there, or one put there while the batch runs. Empty when
// the folder is there; else why the task cannot be converted.
QString MakeSubfolder(const QString& root, const QString& relative)
{
#ifdef Q_OS_UNIX
    const int rootFolder = wmaspi::OpenFolderWithoutLinks(QFile::encodeName(root).toStdString());
    int made = -1;
    int error = errno;
    if (rootFolder >= 0) {
        made = wmaspi::MakeFoldersWithoutLinks(rootFolder, QFile::encodeName(relative).toStdString());
        error = errno;
        close(rootFolder);
    }
    if (made >= 0) {
        close(made);
        return QString();
    }
    const QString folder = QDir::toNativeSeparators(AppendSeparator(root) + relative);
    if (error == ELOOP || error == ENOTDIR)
        return QStringLiteral("The output folder \"%1\" or a folder on its way was replaced by a link or a file; "
                              "nothing was converted.")
            .arg(folder);
    return QStringLiteral("The output folder \"%1\" cannot be made: %2.")
        .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
#else
    const QString folder = AppendSeparator(root) + relative;
    return QDir().mkpath(folder)
               ? QString()
               : QStringLiteral("The output folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(folder));
#endif
}

} // namespace

BatchPlan MakeBatchPlan(const QList<ltvItemData>& tasks, const QString& encoderPath, const ProfileSwitches& profile,
                        const PreferenceValues& preferences)
{
    BatchPlan plan;
    plan.tasks = tasks;
    plan.encoderPath = encoderPath;
    plan.options = profile.options;
    plan.profileExt = profile.profileExt;
    plan.outputFolder = preferences.outputPath;
    plan.overwrite = preferences.overwrite;
    plan.simultaneous = SimultaneousRuns(preferences.simultaneous, SplitCommandLine(profile.options));
    plan.choosesByInput = true;
    plan.planPreferences = {preferences.copyWhenFits, preferences.exactClipCuts, preferences.skipConverted};
    plan.passOverConverted = preferences.skipConverted;
    // Tasks converted before (by an earlier batch, or before a restart)
    // keep their rows, their status and their files.
    if (preferences.skipConverted) {
        for (int row = 0; row < plan.tasks.size(); ++row) {
            if (plan.tasks.at(row).Status == TaskStatusText(TaskStatus::Complete))
                plan.passOver.insert(row);
        }
    }
    return plan;
}

ProbedInput NoteProbedInput(const QString& path, const ProbeFacts& facts)
{
    const QFileInfo file(path);
    return {facts, file.size(), file.lastModified()};
}

QHash<QString, ProbeFacts> FactsStillTrue(const QList<ltvItemData>& tasks, const QHash<QString, ProbedInput>& noted)
{
    QHash<QString, ProbeFacts> known;
    for (const ltvItemData& task : tasks) {
        const auto found = noted.constFind(task.FileName);
        if (found == noted.cend() || known.contains(task.FileName))
            continue;
        const QFileInfo file(task.FileName);
        if (file.exists() && file.size() == found->size && file.lastModified() == found->modified)
            known.insert(task.FileName, found->facts);
    }
    return known;
}

BatchEngine::BatchEngine(QObject* parent) : QObject(parent)
{
    // The first slot is there from the start: a batch always needs it.
    addSlot();
}

BatchEngine::~BatchEngine()
{
    // The encoders go before the slots their connections point into.
    for (const auto& slot : m_slots)
        delete slot->encoder;
}

BatchEngine::Slot& BatchEngine::addSlot()
{
    auto slot = std::make_unique<Slot>();
    Slot* const own = slot.get();
    own->encoder = new EncoderProcess(this);
    connect(own->encoder, &EncoderProcess::chunkRead, this,
            [this, own](const QByteArray& chunk) { readChunk(*own, chunk); });
    // The end of a run is handled after the encoder's own bookkeeping has
    // returned, so the next run never starts from inside it. The run's
    // number travels along: by the time it is handled, the batch it
    // belonged to may have been abandoned and another one started.
    connect(own->encoder, &EncoderProcess::finished, this, [this, own](int exitCode, bool crashed) {
        QMetaObject::invokeMethod(
            this,
            [this, own, run = own->run, exitCode, crashed] {
                const QPointer<BatchEngine> alive(this);
                encoderFinished(*own, run, exitCode, crashed);
                // The last encoder of a stopped or abandoned batch ends here.
                if (alive)
                    noteBusy();
            },
            Qt::QueuedConnection);
    });
    connect(own->encoder, &EncoderProcess::failedToStart, this, [this, own] {
        if (m_state != BatchState::Idle && own->inFlight)
            launchFailed(*own);
    });
    m_slots.push_back(std::move(slot));
    return *own;
}

bool BatchEngine::isBusy() const
{
    if (m_state != BatchState::Idle)
        return true;
    return std::any_of(m_slots.begin(), m_slots.end(), [](const auto& slot) { return slot->encoder->isRunning(); });
}

void BatchEngine::noteBusy()
{
    const bool busy = isBusy();
    if (busy == m_busySaid)
        return;
    m_busySaid = busy;
    emit busyChanged(busy);
}

bool BatchEngine::start(const BatchPlan& plan)
{
    if (isBusy() || plan.tasks.isEmpty())
        return false;
    m_plan = plan;
    m_plan.simultaneous = std::max(1, plan.simultaneous);
    m_state = BatchState::Running;
    m_failedCount = 0;
    m_launchFailed = false;
    m_batchDone = 0;
    m_batchTotal = 0;
    m_totalPercent = 0;
    m_remainingSeconds = 0;
    m_pausedMs = 0;
    m_pausedAtMs = -1;
    m_clock.start();
    for (const auto& slot : m_slots) {
        slot->inFlight = false;
        slot->waitsForFacts = false;
        slot->paused = false;
        slot->endDuringPause.reset();
    }
    noteBusy();
    // The last batch's probes may still be handing out their findings: the
    // service goes once it has returned.
    if (m_prober) {
        m_prober->disconnect(this);
        m_prober->clear();
        m_prober.release()->deleteLater();
    }
    m_probing.clear();
    m_facts.clear();
    // Inputs are probed only where the choices depend on what they hold;
    // where they do not, the plan does not either (nothing is copied into
    // an output of one sound track).
    m_estimates.clear();
    m_folderCrf.clear();
    if (m_plan.choosesByInput && ChoicesNeedProbe(SplitCommandLine(m_plan.options), m_plan.profileExt)) {
        m_prober = std::make_unique<ProbeService>(m_plan.encoderPath);
        // As many probes at once as runs, so that no run waits for another's.
        m_prober->setMaxRunning(std::max(1, m_plan.simultaneous));
        connect(m_prober.get(), &ProbeService::probed, this,
                [this](const QString&, const ProbeFindings& findings) { factsFound(findings.facts); });
    }

    const QString resolved = QFileInfo(m_plan.outputFolder).canonicalFilePath();
    m_outputRoot = resolved.isEmpty() ? m_plan.outputFolder : resolved;
    m_inputs.clear();
    m_inputIdentities.clear();
    m_outputs.clear();
    m_lengths.clear();
    m_sizes.clear();
    m_ended.clear();
    for (qsizetype i = 0; i < m_plan.tasks.size(); ++i) {
        const ltvItemData& task = m_plan.tasks.at(i);
        if (m_plan.lengthsFromOutput) {
            m_lengths << task.ClipLengthSec;
            m_sizes << QFileInfo(task.FileName).size();
            m_ended << false;
        }
        // A task passed over is still an input that no output may replace.
        m_inputs.insert(QDir::cleanPath(task.FileName));
        if (const std::optional<FileIdentity> identity = IdentityOf(task.FileName))
            m_inputIdentities.insert(*identity);
        if (!m_plan.passOver.contains(int(i)))
            m_batchTotal += task.ClipLengthSec;
    }
    m_taken = QList<bool>(m_plan.tasks.size(), false);
    m_nextTask = 0;
    advanceNextTask();
    if (!hasTaskToStart()) {
        // Nothing to convert: the batch has run to its end, reported as
        // every end is, after the caller has gone on.
        QMetaObject::invokeMethod(
            this, [this] { endIfDone(); }, Qt::QueuedConnection);
        return true;
    }
    for (int i = 0; i < m_plan.simultaneous && hasTaskToStart() && m_state == BatchState::Running; ++i) {
        if (size_t(i) == m_slots.size())
            addSlot();
        runTask(*m_slots[size_t(i)]);
    }
    return true;
}

void BatchEngine::stop()
{
    if (m_state == BatchState::Paused) {
        leavePause(BatchState::StopRequested);
        // The encoders are resumed and asked to end; a run that had already
        // ended before the pause takes the stop path now.
        for (const auto& slot : m_slots) {
            slot->paused = false;
            slot->encoder->stop();
        }
        takeUpEndsDuringPause();
        dropWaiting();
        return;
    }
    if (m_state != BatchState::Running)
        return;
    m_state = BatchState::StopRequested;
    // Between two runs nothing is running; the pending end of the last run
    // then takes the stop path.
    for (const auto& slot : m_slots)
        slot->encoder->stop();
    dropWaiting();
}

void BatchEngine::dropWaiting()
{
    bool dropped = false;
    for (const auto& slot : m_slots)
        dropped = std::exchange(slot->waitsForFacts, false) || dropped;
    if (m_prober)
        m_prober->clear();
    m_probing.clear();
    // A task that waited for its probe was never started; with no run left
    // to end, nothing else would end the batch.
    if (dropped)
        QMetaObject::invokeMethod(
            this, [this] { endIfDone(); }, Qt::QueuedConnection);
}

bool BatchEngine::pause()
{
    if (m_state != BatchState::Running)
        return false;
    QList<Slot*> paused;
    for (const auto& slot : m_slots) {
        if (slot->inFlight && slot->encoder->pause())
            paused << slot.get();
    }
    if (paused.isEmpty())
        return false;
    m_state = BatchState::Paused;
    m_pausedAtMs = m_clock.elapsed();
    if (m_prober)
        m_prober->setPaused(true);
    std::sort(paused.begin(), paused.end(), [](const Slot* a, const Slot* b) { return a->run < b->run; });
    for (Slot* slot : std::as_const(paused)) {
        slot->paused = true;
        emit statusChanged(slot->taskIndex, TaskStatus::Paused);
    }
    return true;
}

bool BatchEngine::resume()
{
    if (m_state != BatchState::Paused)
        return false;
    leavePause(BatchState::Running);
    QList<Slot*> paused;
    for (const auto& slot : m_slots) {
        if (slot->paused)
            paused << slot.get();
    }
    std::sort(paused.begin(), paused.end(), [](const Slot* a, const Slot* b) { return a->run < b->run; });
    for (Slot* slot : std::as_const(paused)) {
        slot->paused = false;
        slot->encoder->resume();
        emit statusChanged(slot->taskIndex, TaskStatus::Converting);
    }
    takeUpEndsDuringPause();
    if (m_prober)
        m_prober->setPaused(false);
    // Tasks that joined during the pause may have a run free for them.
    fillRunsLater();
    return true;
}

void BatchEngine::takeUpEndsDuringPause()
{
    for (const auto& own : m_slots) {
        Slot* const slot = own.get();
        const std::optional<Slot::PendingEnd> end = std::exchange(slot->endDuringPause, std::nullopt);
        if (!end)
            continue;
        // Handled as the end of a run always is: later, never from inside
        // the caller's command.
        QMetaObject::invokeMethod(
            this, [this, slot, run = slot->run, end] { encoderFinished(*slot, run, end->exitCode, end->crashed); },
            Qt::QueuedConnection);
    }
}

void BatchEngine::leavePause(BatchState next)
{
    m_pausedMs += m_clock.elapsed() - m_pausedAtMs;
    m_pausedAtMs = -1;
    m_state = next;
}

qint64 BatchEngine::pausedMs() const
{
    return m_pausedMs + (m_pausedAtMs >= 0 ? m_clock.elapsed() - m_pausedAtMs : 0);
}

void BatchEngine::abandon()
{
    if (m_state == BatchState::Idle)
        return;
    // Idle first: whoever hears of the marks may start a new batch at once,
    // and the encoders asked to end must still be this batch's.
    m_state = BatchState::Idle;
    dropWaiting();
    QList<Slot*> abandoned;
    for (const auto& slot : m_slots) {
        slot->endDuringPause.reset();
        slot->paused = false;
        slot->sampler.reset();
        // Each encoder is asked to end so that it removes its unfinished
        // output; it is killed if it does not, and nobody waits for it.
        slot->encoder->stop();
        if (slot->inFlight)
            abandoned << slot.get();
        slot->inFlight = false;
    }
    std::sort(abandoned.begin(), abandoned.end(), [](const Slot* a, const Slot* b) { return a->run < b->run; });
    for (const Slot* slot : std::as_const(abandoned))
        emit statusChanged(slot->taskIndex, TaskStatus::Stop);
}

ClockReading BatchEngine::clock()
{
    if (!m_clock.isValid())
        return clockAt(0, m_totalPercent);
    // One clock only: during a pause the reading is the one of the moment
    // it began, so it cannot move by a second between two readings, as two
    // clocks read one after the other could at a second's turn.
    const qint64 now = m_pausedAtMs >= 0 ? m_pausedAtMs : m_clock.elapsed();
    return clockAt((now - m_pausedMs) / 1000, m_totalPercent);
}

ClockReading BatchEngine::clockAt(qint64 elapsedSeconds, int totalPercent)
{
    m_remainingSeconds = RemainingSeconds(elapsedSeconds, totalPercent, m_remainingSeconds);
    return {elapsedSeconds, m_remainingSeconds};
}

QList<RunningTask> BatchEngine::running() const
{
    QList<const Slot*> going;
    for (const auto& slot : m_slots) {
        if (slot->inFlight)
            going << slot.get();
    }
    std::sort(going.begin(), going.end(), [](const Slot* a, const Slot* b) { return a->run < b->run; });
    QList<RunningTask> tasks;
    const qint64 paused = pausedMs();
    for (const Slot* slot : std::as_const(going)) {
        if (slot->taskIndex < 0)
            continue;
        tasks << RunningTask{slot->taskIndex, slot->percent,
                             (slot->clock.elapsed() - (paused - slot->pausedMsAtStart)) / 1000};
    }
    return tasks;
}

std::optional<TaskEstimate> BatchEngine::estimateOf(int index) const
{
    const auto found = m_estimates.constFind(index);
    return found == m_estimates.cend() ? std::nullopt : std::optional<TaskEstimate>(*found);
}

int BatchEngine::inFlightCount() const
{
    return int(std::count_if(m_slots.begin(), m_slots.end(),
                             [](const auto& slot) { return slot->inFlight || slot->waitsForFacts; }));
}

const BatchEngine::Slot* BatchEngine::earliestInFlight() const
{
    const Slot* earliest = nullptr;
    for (const auto& slot : m_slots) {
        if (slot->inFlight && (!earliest || slot->run < earliest->run))
            earliest = slot.get();
    }
    return earliest;
}

int BatchEngine::currentPercent() const
{
    const Slot* earliest = earliestInFlight();
    return earliest ? earliest->percent : 0;
}

bool BatchEngine::waitsToStart(qsizetype index) const
{
    return !m_taken.at(index) && !m_plan.passOver.contains(int(index));
}

void BatchEngine::advanceNextTask()
{
    while (m_nextTask < m_plan.tasks.size() && !waitsToStart(m_nextTask))
        ++m_nextTask;
}

void BatchEngine::runTask(Slot& slot)
{
    const int index = int(m_nextTask);
    m_taken[index] = true;
    advanceNextTask();
    slot.taskIndex = index;
    slot.task = m_plan.tasks.at(index);
    // An encoder that cannot be launched fails the task at once, as always,
    // without a probe first.
    if (m_prober && IsLaunchableEncoder(m_plan.encoderPath)) {
        probeAhead(index);
        if (!m_facts.contains(index)) {
            slot.waitsForFacts = true;
            return;
        }
    }
    launchTask(slot);
}

void BatchEngine::probeAhead(int index)
{
    queueProbe(index);
    int ahead = 0;
    for (qsizetype next = m_nextTask; next < m_plan.tasks.size() && ahead < m_plan.simultaneous; ++next) {
        if (!waitsToStart(next))
            continue;
        queueProbe(int(next));
        ++ahead;
    }
}

void BatchEngine::queueProbe(int index)
{
    if (m_facts.contains(index) || std::find(m_probing.begin(), m_probing.end(), index) != m_probing.end())
        return;
    const QString& path = m_plan.tasks.at(index).FileName;
    if (const auto known = m_plan.knownFacts.constFind(path); known != m_plan.knownFacts.cend()) {
        m_facts.insert(index, *known);
    } else {
        m_probing.push_back(index);
        m_prober->enqueue(path);
    }
}

void BatchEngine::factsFound(const ProbeFacts& facts)
{
    if (m_probing.empty())
        return;
    const int index = m_probing.front();
    m_probing.pop_front();
    // The task was removed while its probe ran.
    if (index < 0)
        return;
    m_facts.insert(index, facts);
    if (m_state != BatchState::Running)
        return;
    for (const auto& slot : m_slots) {
        if (!slot->waitsForFacts || slot->taskIndex != index)
            continue;
        slot->waitsForFacts = false;
        // The encoder could not be launched for an earlier task: this one
        // is not tried either.
        if (m_launchFailed)
            endIfDone();
        else
            launchTask(*slot);
        return;
    }
}

void BatchEngine::launchTask(Slot& slot)
{
    const int index = slot.taskIndex;
    const ltvItemData& task = slot.task;
    slot.position = 0;
    slot.chunkCount = 0;
    slot.percent = 0;
    slot.clipLength = task.ClipLengthSec;
    slot.header.clear();
    slot.frameHeader.clear();
    slot.framesChecked = false;
    slot.refusal.clear();
    slot.paused = false;
    slot.endDuringPause.reset();
    slot.action = PlanAction::Convert;
    slot.keyframeCut = false;
    slot.facts = ProbeFacts();
    slot.reportHead.clear();
    slot.reportTail.clear();
    slot.inFlight = true;
    // Numbered before anything is reported, so that the runs keep the order
    // in which their tasks started.
    slot.run = ++m_run;
    slot.clock.start();
    slot.pausedMsAtStart = pausedMs();
    // The name is decided now, when every output given out so far, running
    // or finished, is known.
    QString folder;
    slot.refusal = refusalAtStart(task, folder);
    const QString output = BuildOutputPath(folder, task, m_plan.profileExt, index, m_plan.overwrite, KindOfFileAt,
                                           [this](const QString& path) { return isTaken(path); });
    if (output.isEmpty()) {
        refuseOutput(slot);
        return;
    }
    m_outputs.insert(OutputKey(output));
    slot.output = output;
    // The clip switches belong to this task alone; the next one starts
    // again from the profile's switches.
    QString options = m_plan.options;
    QStringList decisions;
    if (m_plan.choosesByInput) {
        const QStringList switches = SplitCommandLine(options);
        if (m_prober) {
            slot.facts = m_facts.take(index);
            const TaskPlan plan =
                PlanTask(slot.facts, task, switches, m_plan.profileExt, m_plan.planPreferences, false);
            slot.action = plan.action;
            slot.keyframeCut = plan.keyframeCut;
            const QStringList planned = PlanSwitches(plan, slot.facts, switches, m_plan.profileExt, &decisions);
            slot.expectedTracks = ExpectedTrackCount(planned, slot.facts);
            options = JoinCommandLine(planned);
            // Said only where a plan was asked for, so that a batch without
            // one keeps its log as it was.
            if (m_plan.planPreferences.copyWhenFits) {
                decisions.prepend(QStringLiteral("Plan: ") + plan.reason);
                emit taskPlanned(index, plan.action, plan.reason);
                if (!slot.inFlight)
                    return;
            }
        } else {
            const ConversionChoices choices = ChooseWithoutProbe(switches);
            options = JoinCommandLine(choices.arguments);
            decisions = choices.decisions;
            // Such an output (one sound track, no picture) is always
            // converted: nothing is probed to tell so.
            if (m_plan.planPreferences.copyWhenFits) {
                const TaskPlan plan =
                    PlanTask(ProbeFacts(), task, switches, m_plan.profileExt, m_plan.planPreferences, false);
                decisions.prepend(QStringLiteral("Plan: ") + plan.reason);
                emit taskPlanned(index, plan.action, plan.reason);
                if (!slot.inFlight)
                    return;
            }
        }
    }
    // A quality target names its CRF by a placeholder, found on samples
    // before the conversion; its "-target-quality" is never passed on.
    const QStringList planned = SplitCommandLine(options);
    const TargetRequest quality = ReadTargetRequest(planned);
    if (quality.wanted || quality.arguments.size() != planned.size())
        options = JoinCommandLine(quality.arguments);
    if (quality.wanted && slot.refusal.isEmpty())
        slot.refusal = quality.problem;
    const bool hasAudio = !m_prober || HasAudio(slot.facts);
    // What the output will weigh where no sample is needed to tell: a copy,
    // a conversion at set bit rates.
    std::optional<TaskEstimate> estimate =
        EstimateWithoutSample({slot.action, QString(), slot.keyframeCut}, slot.facts, task,
                              SplitCommandLine(m_plan.options), m_plan.profileExt, QFileInfo(task.FileName).size());
    // A constant quality's, measured before the batch.
    if (const auto measured = m_plan.measuredEstimates.constFind(task.FileName);
        !estimate && !quality.wanted && slot.action == PlanAction::Convert &&
        measured != m_plan.measuredEstimates.cend())
        estimate = *measured;
    // A copy that starts inside the file seeks its input: ffmpeg then starts
    // on the keyframe at or before the start, where a start after the input
    // would drop everything up to it and leave no picture to start from.
    const QString clip = ClipSwitches(task);
    const bool seeksInput = slot.keyframeCut && clip.startsWith(QStringLiteral(" -ss "));
    const qsizetype lengthAt = clip.indexOf(QStringLiteral(" -t "));
    const EncoderCommand command =
        seeksInput ? ConvertCommand(task.FileName, options + (lengthAt < 0 ? QString() : clip.mid(lengthAt)), output,
                                    clip.left(lengthAt < 0 ? clip.size() : lengthAt))
                   : ConvertCommand(task.FileName, options + clip, output);
    emit taskStarted(index, task.FileName, output, decisions);
    if (!slot.inFlight)
        return;
    if (estimate) {
        m_estimates.insert(index, *estimate);
        emit taskEstimated(index, *estimate);
        if (!slot.inFlight)
            return;
    }
    if (!slot.refusal.isEmpty()) {
        // Nothing runs; the task ends as a failed run does, after the
        // caller has gone on, its reason in its log.
        emit encoderOutput(index, slot.refusal.toUtf8() + '\n');
        slot.refusal.clear();
        if (!slot.inFlight)
            return;
        QMetaObject::invokeMethod(
            this, [this, run = slot.run, s = &slot] { encoderFinished(*s, run, 1, false); }, Qt::QueuedConnection);
        return;
    }
    if (quality.wanted) {
        emit statusChanged(index, TaskStatus::Converting);
        if (m_state == BatchState::StopRequested && slot.inFlight)
            stopTask(slot);
        if (m_state != BatchState::Running || !slot.inFlight)
            return;
        startSearch(slot, quality, hasAudio);
        return;
    }
    startConversion(slot, command);
}

void BatchEngine::startConversion(Slot& slot, const EncoderCommand& command)
{
    const int index = slot.taskIndex;
    emit encoderStarting(index, m_plan.encoderPath, command.arguments);
    if (!slot.inFlight)
        return;
    if (!slot.sampler)
        emit statusChanged(index, TaskStatus::Converting);
    slot.sampler.reset();
    // A receiver may have stopped or abandoned the batch before the run.
    if (m_state == BatchState::StopRequested && slot.inFlight)
        stopTask(slot);
    if (m_state != BatchState::Running || !slot.inFlight)
        return;

    if (!slot.encoder->start(m_plan.encoderPath, command))
        launchFailed(slot);
}

void BatchEngine::startSearch(Slot& slot, const TargetRequest& quality, bool hasAudio)
{
    const ltvItemData& task = slot.task;
    const double length = task.ClipLengthSec > 0 ? task.ClipLengthSec : slot.facts.durationSeconds;
    SamplerSetup setup;
    setup.encoderPath = m_plan.encoderPath;
    setup.input = task.FileName;
    setup.clipStart = task.ClipStartSec > 0 && task.SourceStartSec >= 0 ? task.ClipStartSec - task.SourceStartSec : 0;
    setup.clipLength = length;
    setup.output = slot.output;
    setup.tag = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(slot.run);
    setup.arguments = quality.arguments;
    setup.target = quality.target;
    setup.scale = *CrfScaleOf(quality.encoder);
    if (const auto found = m_plan.searchStarts.constFind(task.FileName); found != m_plan.searchStarts.cend())
        setup.start = *found;
    else if (const auto same = m_folderCrf.constFind(QFileInfo(task.FileName).absolutePath());
             same != m_folderCrf.cend())
        setup.start = *same;
    slot.sampler = std::make_unique<QualitySampler>(setup);
    slot.searchedArguments = quality.arguments;
    slot.searchLength = length;
    slot.audioBitRate = hasAudio ? AudioBitRate(quality.arguments) : 0;
    searchStep(slot);
}

void BatchEngine::searchStep(Slot& slot)
{
    QualitySampler& sampler = *slot.sampler;
    if (const std::optional<QStringList> arguments = sampler.next()) {
        if (!slot.encoder->start(m_plan.encoderPath, EncoderCommand{JoinCommandLine(*arguments), *arguments}))
            launchFailed(slot);
        return;
    }
    const int index = slot.taskIndex;
    const ltvItemData& task = slot.task;
    const QualityChoice choice = sampler.search().choice();
    QString line = sampler.choiceLine();
    if (sampler.failed()) {
        // The conversion may still succeed where a sample did not: it goes
        // on at the best value known.
        line = QStringLiteral("Quality: the search stopped, %1; converting with CRF %2")
                   .arg(sampler.failure(), CrfText(choice.crf));
    } else {
        m_folderCrf.insert(QFileInfo(task.FileName).absolutePath(), choice.crf);
        if (choice.at) {
            if (const auto estimate = EstimateFromTry(*choice.at, slot.searchLength, slot.audioBitRate,
                                                      KeyframeInterval(slot.searchedArguments))) {
                m_estimates.insert(index, *estimate);
                emit taskEstimated(index, *estimate);
                if (!slot.inFlight || m_state != BatchState::Running)
                    return;
            }
        }
    }
    emit encoderOutput(index, line.toUtf8() + '\n');
    if (!slot.inFlight || m_state != BatchState::Running)
        return;
    const QString options = JoinCommandLine(WithCrf(slot.searchedArguments, choice.crf));
    startConversion(slot, ConvertCommand(task.FileName, options + ClipSwitches(task), slot.output));
}

QString BatchEngine::refusalAtStart(const ltvItemData& task, QString& folder) const
{
    folder = TaskOutputFolder(m_outputRoot, task);
    const QString frames = FrameSizeRefusalOf(task.VideoSize);
    if (!frames.isEmpty())
        return frames;
    // A task's subfolder is made when the task starts: a batch stopped
    // early leaves no empty folders for the tasks it never reached.
    const QString root = AppendSeparator(m_outputRoot);
    if (folder == root)
        return QString();
    return MakeSubfolder(m_outputRoot, folder.mid(root.size()));
}

void BatchEngine::checkFrames(Slot& slot, const QByteArray& chunk)
{
    // The input's description comes within the first few kilobytes; a run
    // that has not given it by then is left to its memory bound.
    constexpr qsizetype HeaderLimit = 64 * 1024;
    slot.frameHeader += chunk.left(HeaderLimit - slot.frameHeader.size());
    const QString refusal = InputFrameSizeRefusal(slot.frameHeader);
    const bool described = slot.frameHeader.contains("Stream mapping:") || slot.frameHeader.contains("Output #");
    if (refusal.isEmpty() && !described && slot.frameHeader.size() < HeaderLimit)
        return;
    slot.framesChecked = true;
    slot.frameHeader.clear();
    if (refusal.isEmpty())
        return;
    slot.refusal = refusal;
    slot.encoder->stop();
}

void BatchEngine::readChunk(Slot& slot, const QByteArray& chunk)
{
    if (m_state == BatchState::Idle || !slot.inFlight)
        return;
    // The sample runs' own words stay out of the log: each value tried is
    // said in one line.
    if (slot.sampler) {
        slot.sampler->read(chunk);
        return;
    }
    emit encoderOutput(slot.taskIndex, chunk);
    if (m_state == BatchState::Idle || !slot.inFlight)
        return;
    if (slot.action != PlanAction::Convert) {
        // The description of the output comes within the first kilobytes,
        // its length in the last progress line.
        constexpr qsizetype HeadLimit = 64 * 1024;
        constexpr qsizetype TailLimit = 4 * 1024;
        slot.reportHead += chunk.left(HeadLimit - slot.reportHead.size());
        slot.reportTail = (slot.reportTail + chunk).right(TailLimit);
    }
    // The probe that added the task may not have seen the frames' size (a
    // batch without one, a description it could not read): the run's own
    // description of its input is checked too.
    if (!slot.framesChecked && slot.refusal.isEmpty())
        checkFrames(slot, chunk);
    if (m_plan.lengthsFromOutput && slot.clipLength < 0)
        readLength(slot, chunk);
    // The first two chunks are the encoder's banner and the input's
    // description; progress only follows them.
    if (slot.chunkCount >= 2)
        updateProgress(slot, chunk);
    ++slot.chunkCount;
}

void BatchEngine::readLength(Slot& slot, const QByteArray& chunk)
{
    // The description of the input may arrive in pieces; a few kilobytes
    // hold it, and a run that has not named its length by then never will.
    constexpr qsizetype HeaderLimit = 64 * 1024;
    if (slot.header.size() >= HeaderLimit)
        return;
    slot.header += chunk.left(HeaderLimit - slot.header.size());
    const double seconds = TimeTextToSeconds(ParseProbeChunk(slot.header, slot.task.FileName).duration);
    if (seconds <= 0)
        return;
    // The unknown length counted as -1 in the batch's total until now.
    m_batchTotal += seconds - slot.clipLength;
    slot.clipLength = seconds;
    if (m_plan.lengthsFromOutput && slot.taskIndex >= 0)
        m_lengths[slot.taskIndex] = seconds;
    slot.header.clear();
}

void BatchEngine::updateProgress(Slot& slot, const QByteArray& chunk)
{
    double seconds = 0;
    // A smaller value never moves the task's bar back within a run.
    if (ParseProgressTime(chunk, &seconds) && seconds > slot.position)
        slot.position = seconds;
    if (slot.clipLength != 0)
        slot.percent = ClampPercent(slot.position / slot.clipLength * 100);
    if (m_plan.lengthsFromOutput) {
        m_totalPercent = estimatedTotalPercent();
    } else if (m_batchTotal != 0) {
        // The work done: the finished tasks whole, and how far each running
        // one has come. A run may report a little past its task's length
        // (the last audio frame); counting that would put the total ahead of
        // where the next task starts it again.
        double done = m_batchDone;
        for (const auto& other : m_slots) {
            if (other->inFlight)
                done += other->clipLength > 0 ? qMin(other->position, other->clipLength) : other->position;
        }
        m_totalPercent = ClampPercent(done / m_batchTotal * 100);
    }
    emit taskProgress(slot.taskIndex, slot.percent, m_totalPercent);
    if (m_state == BatchState::Idle)
        return;
    emit progress(currentPercent(), m_totalPercent);
}

void BatchEngine::encoderFinished(Slot& slot, quint64 run, int exitCode, bool crashed)
{
    if (run != slot.run || m_state == BatchState::Idle || !slot.inFlight)
        return;
    if (m_state == BatchState::Paused) {
        slot.endDuringPause = Slot::PendingEnd{exitCode, crashed};
        return;
    }
    if (m_state == BatchState::StopRequested) {
        stopTask(slot);
        return;
    }
    if (slot.sampler) {
        for (const QString& line : slot.sampler->ended(exitCode, crashed)) {
            emit encoderOutput(slot.taskIndex, line.toUtf8() + '\n');
            if (m_state != BatchState::Running || !slot.inFlight)
                return;
        }
        searchStep(slot);
        return;
    }
    // A run stopped for its input's frames ends with their reason last.
    const bool refused = !slot.refusal.isEmpty();
    if (refused) {
        emit encoderOutput(slot.taskIndex, std::exchange(slot.refusal, QString()).toUtf8() + '\n');
        if (m_state == BatchState::Idle || !slot.inFlight)
            return;
    }
    // A copy is never worse than a conversion: one the encoder refuses, or
    // whose output is not what it should be, is converted after all.
    if (slot.action != PlanAction::Convert && !refused) {
        if (exitCode != 0 || crashed) {
            fallBackToConvert(slot, crashed
                                        ? QStringLiteral("the encoder crashed while copying")
                                        : QStringLiteral("the encoder refused the copy (exit code %1)").arg(exitCode));
            return;
        }
        const QString problem = copyProblem(slot);
        if (!problem.isEmpty()) {
            fallBackToConvert(slot, problem);
            return;
        }
    }
    // An encoder that ends in failure has written no usable file; the task
    // says so and the batch goes on with the next one. The other runs are
    // none of its business.
    const bool failed = exitCode != 0 || crashed || refused;
    if (!failed)
        m_batchDone += slot.clipLength;
    // A task that ended, well or not, is behind the batch: the total said
    // with its end counts it whole.
    if (m_plan.lengthsFromOutput && slot.taskIndex >= 0) {
        m_ended[slot.taskIndex] = true;
        m_totalPercent = estimatedTotalPercent();
    }
    if (!failed && m_estimates.contains(slot.taskIndex)) {
        // The real size beside the estimate; the output is in place by now.
        emit encoderOutput(slot.taskIndex,
                           SizeLine(QFileInfo(slot.output).size(), m_estimates.value(slot.taskIndex)).toUtf8() + '\n');
        if (m_state == BatchState::Idle || !slot.inFlight)
            return;
    }
    if (failed) {
        ++m_failedCount;
        if (!finishTask(slot, TaskStatus::Failed))
            return;
    } else {
        if (!finishTask(slot, TaskStatus::Complete))
            return;
    }
    if (!carriesOn())
        return;
    if (!hasTaskToStart() && inFlightCount() == 0) {
        endIfDone();
        return;
    }
    // The last task's bar keeps its final value; otherwise the current bar
    // goes over to the run that started first among those left, or starts
    // over for the next task.
    emit progress(currentPercent(), m_totalPercent);
    if (hasTaskToStart() && carriesOn())
        runTask(slot);
}

QString BatchEngine::copyProblem(const Slot& slot) const
{
    // The task as it started: its row may have been removed since.
    const ltvItemData& task = slot.task;
    const QFileInfo output(slot.output);
    const bool clipped = task.ClipLengthSec > 0 && task.ClipLengthSec != task.DurationSec;
    const double expected = clipped ? task.ClipLengthSec : slot.facts.durationSeconds;
    // A cut at a keyframe may start up to the clip's start earlier.
    const double slack = slot.keyframeCut ? std::max(0.0, task.ClipStartSec - task.SourceStartSec) : 0;
    return CopiedOutputProblem(output.isFile() && !output.isSymLink(),
                               CopiedOutputFacts(slot.reportHead, slot.reportTail), expected, slack,
                               slot.expectedTracks);
}

void BatchEngine::fallBackToConvert(Slot& slot, const QString& why)
{
    const int index = slot.taskIndex;
    const ltvItemData& task = slot.task;
    emit encoderOutput(index, QStringLiteral("\nNot copied: %1; the file is converted instead.\n").arg(why).toUtf8());
    if (m_state != BatchState::Running || !slot.inFlight)
        return;
    emit taskPlanned(index, PlanAction::Convert, QStringLiteral("Convert: not copied, %1").arg(why));
    if (m_state != BatchState::Running || !slot.inFlight)
        return;
    slot.action = PlanAction::Convert;
    slot.keyframeCut = false;
    slot.position = 0;
    slot.chunkCount = 0;
    slot.percent = 0;
    slot.header.clear();
    slot.frameHeader.clear();
    slot.framesChecked = false;
    const ConversionChoices choices = ChooseConversion(slot.facts, SplitCommandLine(m_plan.options), m_plan.profileExt);
    const TargetRequest quality = ReadTargetRequest(choices.arguments);
    const EncoderCommand command =
        ConvertCommand(task.FileName, JoinCommandLine(quality.arguments) + ClipSwitches(task), slot.output);
    QByteArray told;
    for (const QString& line : choices.decisions)
        told += "  " + line.toUtf8() + '\n';
    if (!told.isEmpty()) {
        emit encoderOutput(index, "Conversion decisions:\n" + told);
        if (m_state != BatchState::Running || !slot.inFlight)
            return;
    }
    // The copy's estimate no longer holds.
    m_estimates.remove(index);
    if (const std::optional<TaskEstimate> estimate = EstimateWithoutSample(
            {PlanAction::Convert, QString(), false}, slot.facts, task, SplitCommandLine(m_plan.options),
            m_plan.profileExt, QFileInfo(task.FileName).size())) {
        m_estimates.insert(index, *estimate);
        emit taskEstimated(index, *estimate);
        if (m_state != BatchState::Running || !slot.inFlight)
            return;
    }
    // The quality target, asked for by the profile, is searched for now.
    if (quality.wanted && quality.problem.isEmpty()) {
        startSearch(slot, quality, HasAudio(slot.facts));
        return;
    }
    emit encoderStarting(index, m_plan.encoderPath, command.arguments);
    if (m_state != BatchState::Running || !slot.inFlight)
        return;
    if (!slot.encoder->start(m_plan.encoderPath, command))
        launchFailed(slot);
}

void BatchEngine::refuseOutput(Slot& slot)
{
    const int index = slot.taskIndex;
    const ltvItemData& task = slot.task;
    emit taskStarted(index, task.FileName, QString(), QStringList());
    if (!slot.inFlight)
        return;
    // Said where the encoder's own words would be, so that the task's log
    // and its failure reason tell why nothing was converted.
    emit encoderOutput(index, QStringLiteral("The output name \"%1\" is not a file name of its own in the output "
                                             "folder, so nothing was converted.\n")
                                  .arg(task.OutputName)
                                  .toUtf8());
    if (!slot.inFlight)
        return;
    // Ended as a run that failed, once the caller has returned: the next
    // task then starts as it would after any other failure.
    QMetaObject::invokeMethod(
        this, [this, own = &slot, run = slot.run] { encoderFinished(*own, run, 1, false); }, Qt::QueuedConnection);
}

void BatchEngine::launchFailed(Slot& slot)
{
    ++m_failedCount;
    // The tasks not yet started are not tried: the next run would meet the
    // same encoder. The runs already going are left to end.
    m_launchFailed = true;
    if (finishTask(slot, TaskStatus::Failed))
        endIfDone();
}

void BatchEngine::stopTask(Slot& slot)
{
    if (finishTask(slot, TaskStatus::Stop))
        endIfDone();
}

bool BatchEngine::finishTask(Slot& slot, TaskStatus status)
{
    // However the task ended, its samples go with it.
    slot.sampler.reset();
    slot.inFlight = false;
    emit statusChanged(slot.taskIndex, status);
    if (m_state == BatchState::Idle)
        return false;
    emit taskFinished(slot.taskIndex, status);
    return m_state != BatchState::Idle;
}

bool BatchEngine::carriesOn()
{
    if (m_state == BatchState::StopRequested)
        endIfDone();
    return m_state == BatchState::Running;
}

void BatchEngine::endIfDone()
{
    if (m_state == BatchState::Idle || inFlightCount() > 0)
        return;
    if (m_state == BatchState::StopRequested)
        endBatch(BatchEnd::Stopped);
    else if (m_launchFailed)
        endBatch(BatchEnd::LaunchFailed);
    else if (!hasTaskToStart())
        endBatch(BatchEnd::Completed);
}

void BatchEngine::endBatch(BatchEnd end)
{
    m_state = BatchState::Idle;
    const QPointer<BatchEngine> alive(this);
    emit batchFinished({end, m_failedCount, int(m_plan.tasks.size()), m_plan.outputFolder});
    // After the end has been acted on: a batch started from there keeps
    // the engine busy, and nothing is said.
    if (alive)
        noteBusy();
}

double BatchEngine::estimatedLength(int index, double secondsPerByte, double meanLength) const
{
    if (m_lengths.at(index) > 0)
        return m_lengths.at(index);
    if (secondsPerByte > 0 && m_sizes.at(index) > 0)
        return double(m_sizes.at(index)) * secondsPerByte;
    return meanLength;
}

int BatchEngine::estimatedTotalPercent() const
{
    // The tasks passed over are no part of the batch's work.
    const int count = int(m_lengths.size());
    bool allEnded = true;
    for (int i = 0; i < count; ++i) {
        if (!m_ended.at(i) && !m_plan.passOver.contains(i))
            allEnded = false;
    }
    if (allEnded)
        return 100;
    // The pace of the files whose length is known, in seconds of video per
    // byte of file, sizes the others; a file of no known size gets the mean.
    double knownSeconds = 0;
    double knownBytes = 0;
    int known = 0;
    for (int i = 0; i < count; ++i) {
        if (m_lengths.at(i) <= 0 || m_plan.passOver.contains(i))
            continue;
        knownSeconds += m_lengths.at(i);
        ++known;
        if (m_sizes.at(i) > 0)
            knownBytes += double(m_sizes.at(i));
    }
    if (known == 0)
        return m_totalPercent;
    const double secondsPerByte = knownBytes > 0 ? knownSeconds / knownBytes : 0;
    const double meanLength = knownSeconds / known;
    QList<double> positions(count, -1);
    for (const auto& slot : m_slots) {
        if (slot->inFlight && slot->taskIndex >= 0)
            positions[slot->taskIndex] = slot->position;
    }
    double done = 0;
    double total = 0;
    for (int i = 0; i < count; ++i) {
        if (m_plan.passOver.contains(i))
            continue;
        const double length = estimatedLength(i, secondsPerByte, meanLength);
        total += length;
        if (m_ended.at(i))
            done += length;
        else if (positions.at(i) >= 0)
            done += qMin(positions.at(i), length);
    }
    if (total <= 0)
        return m_totalPercent;
    // Whole points only, and never 100 while a task is left to end.
    const int percent = qMin(int(done / total * 100), 99);
    return qMax(m_totalPercent, percent);
}

bool BatchEngine::isTaken(const QString& path) const
{
    if (m_inputs.contains(QDir::cleanPath(path)) || m_outputs.contains(OutputKey(path)))
        return true;
    const std::optional<FileIdentity> identity = IdentityOf(path);
    return identity && m_inputIdentities.contains(*identity);
}

bool BatchEngine::isWaiting(int index) const
{
    return m_state != BatchState::Idle && index >= 0 && index < m_plan.tasks.size() && waitsToStart(index);
}

void BatchEngine::renumber(const std::function<int(int)>& newRow)
{
    for (const auto& slot : m_slots) {
        if (slot->taskIndex >= 0)
            slot->taskIndex = newRow(slot->taskIndex);
    }
    QSet<int> passOver;
    for (const int index : std::as_const(m_plan.passOver)) {
        if (const int row = newRow(index); row >= 0)
            passOver.insert(row);
    }
    m_plan.passOver = passOver;
    QHash<int, ProbeFacts> facts;
    for (auto found = m_facts.cbegin(); found != m_facts.cend(); ++found) {
        if (const int row = newRow(found.key()); row >= 0)
            facts.insert(row, found.value());
    }
    m_facts = facts;
    QHash<int, TaskEstimate> estimates;
    for (auto found = m_estimates.cbegin(); found != m_estimates.cend(); ++found) {
        if (const int row = newRow(found.key()); row >= 0)
            estimates.insert(row, found.value());
    }
    m_estimates = estimates;
    for (int& index : m_probing) {
        if (index >= 0)
            index = newRow(index);
    }
}

void BatchEngine::insertTask(int index, const ltvItemData& task)
{
    if (m_state == BatchState::Idle || index < 0 || index > m_plan.tasks.size())
        return;
    renumber([index](int row) { return row >= index ? row + 1 : row; });
    m_plan.tasks.insert(index, task);
    m_taken.insert(index, false);
    if (m_plan.lengthsFromOutput) {
        m_lengths.insert(index, task.ClipLengthSec);
        m_sizes.insert(index, QFileInfo(task.FileName).size());
        m_ended.insert(index, false);
    }
    if (m_plan.passOverConverted && task.Status == TaskStatusText(TaskStatus::Complete))
        m_plan.passOver.insert(index);
    else
        m_batchTotal += task.ClipLengthSec;
    m_inputs.insert(QDir::cleanPath(task.FileName));
    if (const std::optional<FileIdentity> identity = IdentityOf(task.FileName))
        m_inputIdentities.insert(*identity);
    m_nextTask = std::min<qsizetype>(m_nextTask, index);
    advanceNextTask();
    fillRunsLater();
}

void BatchEngine::knowFacts(const QString& path, const ProbeFacts& facts)
{
    if (m_state != BatchState::Idle)
        m_plan.knownFacts.insert(path, facts);
}

void BatchEngine::removeTask(int index)
{
    if (m_state == BatchState::Idle || index < 0 || index >= m_plan.tasks.size())
        return;
    if (waitsToStart(index))
        m_batchTotal -= m_plan.tasks.at(index).ClipLengthSec;
    // A task whose run was waiting for its probe had not started: its run
    // is free for the next one.
    for (const auto& slot : m_slots) {
        if (slot->waitsForFacts && slot->taskIndex == index)
            slot->waitsForFacts = false;
    }
    m_plan.tasks.removeAt(index);
    m_taken.removeAt(index);
    if (m_plan.lengthsFromOutput) {
        m_lengths.removeAt(index);
        m_sizes.removeAt(index);
        m_ended.removeAt(index);
    }
    renumber([index](int row) { return row == index ? -1 : row > index ? row - 1 : row; });
    if (m_nextTask > index)
        --m_nextTask;
    advanceNextTask();
    fillRunsLater();
}

void BatchEngine::moveTasks(int first, int last, int before)
{
    const int count = int(m_plan.tasks.size());
    if (m_state == BatchState::Idle || first < 0 || last < first || last >= count || before < 0 || before > count ||
        (before >= first && before <= last + 1))
        return;
    // The old rows in their new order.
    QList<int> order;
    for (int row = 0; row < count; ++row) {
        if (row < first || row > last)
            order << row;
    }
    const int at = before > last ? before - (last - first + 1) : before;
    for (int row = last; row >= first; --row)
        order.insert(at, row);
    QList<int> newRow(count);
    for (int row = 0; row < count; ++row)
        newRow[order.at(row)] = row;
    const auto reorder = [&order](auto& list) {
        std::remove_reference_t<decltype(list)> moved;
        moved.reserve(list.size());
        for (const int old : std::as_const(order))
            moved << list.at(old);
        list = moved;
    };
    reorder(m_plan.tasks);
    reorder(m_taken);
    if (m_plan.lengthsFromOutput) {
        reorder(m_lengths);
        reorder(m_sizes);
        reorder(m_ended);
    }
    renumber([&newRow](int row) { return newRow.at(row); });
    m_nextTask = 0;
    advanceNextTask();
}

void BatchEngine::updateTask(int index, const ltvItemData& task)
{
    if (!isWaiting(index))
        return;
    m_batchTotal += task.ClipLengthSec - m_plan.tasks.at(index).ClipLengthSec;
    if (m_plan.lengthsFromOutput)
        m_lengths[index] = task.ClipLengthSec;
    m_plan.tasks[index] = task;
}

void BatchEngine::fillRunsLater()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            fillRuns();
            endIfDone();
        },
        Qt::QueuedConnection);
}

void BatchEngine::fillRuns()
{
    for (size_t i = 0; i < size_t(m_plan.simultaneous) && hasTaskToStart() && m_state == BatchState::Running; ++i) {
        if (i == m_slots.size())
            addSlot();
        Slot& slot = *m_slots[i];
        if (!slot.inFlight && !slot.waitsForFacts && !slot.encoder->isRunning())
            runTask(slot);
    }
}
