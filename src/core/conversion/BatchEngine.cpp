#include "core/conversion/BatchEngine.h"
#include "core/conversion/ProbeParse.h"
#include "core/tasks/TimeText.h"

#include "core/conversion/EncoderCommand.h"
#include "core/conversion/OutputPath.h"
#include "core/conversion/ProgressParse.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

// One key for all the ways of naming a file in one folder: the folder as the
// file system resolves it (links, "..") and the file's name.
QString OutputKey(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absoluteDir().canonicalPath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + u'/' + info.fileName();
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
    return plan;
}

BatchEngine::BatchEngine(QObject* parent) : QObject(parent), m_encoder(this)
{
    connect(&m_encoder, &EncoderProcess::chunkRead, this, &BatchEngine::readChunk);
    // The end of a run is handled after the encoder's own bookkeeping has
    // returned, so the next run never starts from inside it. The run's
    // number travels along: by the time it is handled, the batch it
    // belonged to may have been abandoned and another one started.
    connect(&m_encoder, &EncoderProcess::finished, this, [this](int exitCode, bool crashed) {
        QMetaObject::invokeMethod(
            this, [this, run = m_run, exitCode, crashed] { encoderFinished(run, exitCode, crashed); },
            Qt::QueuedConnection);
    });
    connect(&m_encoder, &EncoderProcess::failedToStart, this, &BatchEngine::encoderFailedToStart);
}

bool BatchEngine::start(const BatchPlan& plan)
{
    if (isBusy() || plan.tasks.isEmpty())
        return false;
    m_plan = plan;
    m_state = BatchState::Running;
    m_failedCount = 0;
    m_batchDone = 0;
    m_batchTotal = 0;
    m_currentPercent = 0;
    m_totalPercent = 0;
    m_remainingSeconds = 0;
    m_pausedMs = 0;
    m_pausedAtMs = -1;
    m_endDuringPause.reset();
    m_clock.start();

    m_inputs.clear();
    m_inputIdentities.clear();
    m_outputs.clear();
    m_lengths.clear();
    m_sizes.clear();
    for (const ltvItemData& task : std::as_const(m_plan.tasks)) {
        if (m_plan.lengthsFromOutput) {
            m_lengths << task.ClipLengthSec;
            m_sizes << QFileInfo(task.FileName).size();
        }
        m_batchTotal += task.ClipLengthSec;
        m_inputs.insert(QDir::cleanPath(task.FileName));
        if (const std::optional<FileIdentity> identity = IdentityOf(task.FileName))
            m_inputIdentities.insert(*identity);
    }
    m_taskIndex = 0;
    runTask();
    return true;
}

void BatchEngine::stop()
{
    if (m_state == BatchState::Paused) {
        leavePause(BatchState::StopRequested);
        // The encoder is resumed and asked to end; a run that had already
        // ended before the pause takes the stop path now.
        m_encoder.stop();
        takeUpEndDuringPause();
        return;
    }
    if (m_state != BatchState::Running)
        return;
    m_state = BatchState::StopRequested;
    // Between two runs nothing is running; the pending end of the last run
    // then takes the stop path.
    m_encoder.stop();
}

bool BatchEngine::pause()
{
    if (m_state != BatchState::Running || !m_encoder.pause())
        return false;
    m_state = BatchState::Paused;
    m_pausedAtMs = m_clock.elapsed();
    emit statusChanged(m_taskIndex, TaskStatus::Paused);
    return true;
}

bool BatchEngine::resume()
{
    if (m_state != BatchState::Paused)
        return false;
    leavePause(BatchState::Running);
    m_encoder.resume();
    emit statusChanged(m_taskIndex, TaskStatus::Converting);
    takeUpEndDuringPause();
    return true;
}

void BatchEngine::takeUpEndDuringPause()
{
    const std::optional<PendingEnd> end = std::exchange(m_endDuringPause, std::nullopt);
    if (!end)
        return;
    // Handled as the end of a run always is: later, never from inside the
    // caller's command.
    QMetaObject::invokeMethod(
        this, [this, run = m_run, end] { encoderFinished(run, end->exitCode, end->crashed); }, Qt::QueuedConnection);
}

void BatchEngine::leavePause(BatchState next)
{
    m_pausedMs += m_clock.elapsed() - m_pausedAtMs;
    m_pausedAtMs = -1;
    m_state = next;
}

void BatchEngine::abandon()
{
    if (m_state == BatchState::Idle)
        return;
    m_endDuringPause.reset();
    // Idle first: whoever hears of the mark may start a new batch at once,
    // and the encoder asked to end must still be this batch's.
    m_state = BatchState::Idle;
    // The encoder is asked to end so that it removes its unfinished output;
    // it is killed if it does not, and nobody waits for it.
    m_encoder.stop();
    emit statusChanged(m_taskIndex, TaskStatus::Stop);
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

void BatchEngine::runTask()
{
    const ltvItemData& task = m_plan.tasks.at(m_taskIndex);
    m_taskPosition = 0;
    m_chunkCount = 0;
    m_clipLength = task.ClipLengthSec;
    m_header.clear();
    // A task's subfolder is made when the task starts: a batch stopped
    // early leaves no empty folders for the tasks it never reached.
    const QString folder = TaskOutputFolder(m_plan.outputFolder, task);
    if (!task.Subfolder.isEmpty())
        QDir().mkpath(folder);
    const QString output = BuildOutputPath(folder, task, m_plan.profileExt, m_taskIndex, m_plan.overwrite, KindOfFileAt,
                                           [this](const QString& path) { return isTaken(path); });
    m_outputs.insert(OutputKey(output));
    // The clip switches belong to this task alone; the next one starts
    // again from the profile's switches.
    const EncoderCommand command = ConvertCommand(task.FileName, m_plan.options + ClipSwitches(task), output);
    emit taskStarted(m_taskIndex, task.FileName, output);
    emit encoderStarting(m_taskIndex, m_plan.encoderPath, command.arguments);
    emit statusChanged(m_taskIndex, TaskStatus::Converting);
    // A receiver may have stopped or abandoned the batch before the run.
    if (m_state == BatchState::StopRequested)
        stopTask();
    if (m_state != BatchState::Running)
        return;

    ++m_run;
    if (!m_encoder.start(m_plan.encoderPath, command))
        launchFailed();
}

void BatchEngine::readChunk(const QByteArray& chunk)
{
    if (m_state == BatchState::Idle)
        return;
    emit encoderOutput(m_taskIndex, chunk);
    if (m_state == BatchState::Idle)
        return;
    if (m_plan.lengthsFromOutput && m_clipLength < 0)
        readLength(chunk);
    // The first two chunks are the encoder's banner and the input's
    // description; progress only follows them.
    if (m_chunkCount >= 2)
        updateProgress(chunk);
    ++m_chunkCount;
}

void BatchEngine::readLength(const QByteArray& chunk)
{
    // The description of the input may arrive in pieces; a few kilobytes
    // hold it, and a run that has not named its length by then never will.
    constexpr qsizetype HeaderLimit = 64 * 1024;
    if (m_header.size() >= HeaderLimit)
        return;
    m_header += chunk.left(HeaderLimit - m_header.size());
    const double seconds = TimeTextToSeconds(ParseProbeChunk(m_header, m_plan.tasks.at(m_taskIndex).FileName).duration);
    if (seconds <= 0)
        return;
    // The unknown length counted as -1 in the batch's total until now.
    m_batchTotal += seconds - m_clipLength;
    m_clipLength = seconds;
    m_lengths[m_taskIndex] = seconds;
    m_header.clear();
}

void BatchEngine::updateProgress(const QByteArray& chunk)
{
    double seconds = 0;
    // A smaller value never moves the current bar back within a run.
    if (ParseProgressTime(chunk, &seconds) && seconds > m_taskPosition)
        m_taskPosition = seconds;
    if (m_clipLength != 0)
        m_currentPercent = ClampPercent(m_taskPosition / m_clipLength * 100);
    if (m_plan.lengthsFromOutput)
        m_totalPercent = estimatedTotalPercent(m_taskIndex);
    else if (m_batchTotal != 0)
        // A run may report a little past its task's length (the last audio
        // frame); counting that would put the total ahead of where the next
        // task starts it again.
        m_totalPercent =
            ClampPercent((m_batchDone + (m_clipLength > 0 ? qMin(m_taskPosition, m_clipLength) : m_taskPosition)) /
                         m_batchTotal * 100);
    emit progress(m_currentPercent, m_totalPercent);
}

double BatchEngine::estimatedLength(int index, double secondsPerByte, double meanLength) const
{
    if (m_lengths.at(index) > 0)
        return m_lengths.at(index);
    if (secondsPerByte > 0 && m_sizes.at(index) > 0)
        return double(m_sizes.at(index)) * secondsPerByte;
    return meanLength;
}

int BatchEngine::estimatedTotalPercent(int finished) const
{
    const int count = int(m_lengths.size());
    if (finished >= count)
        return 100;
    // The pace of the files whose length is known, in seconds of video per
    // byte of file, sizes the others; a file of no known size gets the mean.
    double knownSeconds = 0;
    double knownBytes = 0;
    int known = 0;
    for (int i = 0; i < count; ++i) {
        if (m_lengths.at(i) <= 0)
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
    double done = 0;
    double total = 0;
    for (int i = 0; i < count; ++i) {
        const double length = estimatedLength(i, secondsPerByte, meanLength);
        total += length;
        if (i < finished)
            done += length;
        else if (i == finished && i == m_taskIndex)
            done += qMin(m_taskPosition, length);
    }
    if (total <= 0)
        return m_totalPercent;
    // Whole points only, and never 100 while a task is left to end.
    const int percent = qMin(int(done / total * 100), 99);
    return qMax(m_totalPercent, percent);
}

void BatchEngine::encoderFinished(quint64 run, int exitCode, bool crashed)
{
    if (run != m_run || m_state == BatchState::Idle)
        return;
    if (m_state == BatchState::Paused) {
        m_endDuringPause = PendingEnd{exitCode, crashed};
        return;
    }
    if (m_state == BatchState::StopRequested) {
        stopTask();
        return;
    }
    // An encoder that ends in failure has written no usable file; the task
    // says so and the batch goes on with the next one.
    const bool failed = exitCode != 0 || crashed;
    if (!failed)
        m_batchDone += m_clipLength;
    // A task that ended, well or not, is behind the batch: the total said
    // with its end counts it whole.
    if (m_plan.lengthsFromOutput)
        m_totalPercent = estimatedTotalPercent(m_taskIndex + 1);
    if (failed) {
        ++m_failedCount;
        finishTask(TaskStatus::Failed);
    } else {
        finishTask(TaskStatus::Complete);
    }
    if (!carriesOn())
        return;
    if (++m_taskIndex >= m_plan.tasks.size()) {
        endBatch(BatchEnd::Completed);
        return;
    }
    // The last task's bar keeps its final value; every other one starts over.
    m_currentPercent = 0;
    emit progress(m_currentPercent, m_totalPercent);
    if (carriesOn())
        runTask();
}

void BatchEngine::encoderFailedToStart()
{
    if (m_state != BatchState::Idle)
        launchFailed();
}

void BatchEngine::launchFailed()
{
    ++m_failedCount;
    // The tasks after this one are not tried: the next run would meet the
    // same encoder.
    if (finishTask(TaskStatus::Failed))
        endBatch(BatchEnd::LaunchFailed);
}

void BatchEngine::stopTask()
{
    if (finishTask(TaskStatus::Stop))
        endBatch(BatchEnd::Stopped);
}

bool BatchEngine::finishTask(TaskStatus status)
{
    emit statusChanged(m_taskIndex, status);
    if (m_state == BatchState::Idle)
        return false;
    emit taskFinished(m_taskIndex, status);
    return m_state != BatchState::Idle;
}

bool BatchEngine::carriesOn()
{
    if (m_state == BatchState::StopRequested)
        endBatch(BatchEnd::Stopped);
    return m_state == BatchState::Running;
}

void BatchEngine::endBatch(BatchEnd end)
{
    m_state = BatchState::Idle;
    emit batchFinished({end, m_failedCount, int(m_plan.tasks.size()), m_plan.outputFolder});
}

bool BatchEngine::isTaken(const QString& path) const
{
    if (m_inputs.contains(QDir::cleanPath(path)) || m_outputs.contains(OutputKey(path)))
        return true;
    const std::optional<FileIdentity> identity = IdentityOf(path);
    return identity && m_inputIdentities.contains(*identity);
}
