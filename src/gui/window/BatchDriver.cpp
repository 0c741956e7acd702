#include "gui/window/BatchDriver.h"

#include "core/tasks/TaskQueue.h"

#include "core/conversion/BatchNotice.h"
#include "core/conversion/ConversionPlan.h"
#include "core/conversion/EncoderCommand.h"
#include "core/conversion/EncoderLog.h"
#include "core/conversion/OutputPath.h"
#include "core/conversion/PlanEstimate.h"
#include "core/conversion/QueueFollowing.h"
#include "core/platform/PathRules.h"
#include "core/profiles/EditedProfile.h"
#include "core/profiles/OptionSynthesis.h"
#include "core/profiles/ProfileCatalogue.h"
#include "core/profiles/ProfileError.h"
#include "core/profiles/ProfileErrorText.h"
#include "core/storage/Preferences.h"
#include "core/storage/TNewInifile.h"
#include "core/tasks/TaskRecord.h"
#include "core/tasks/TimeText.h"
#include "gui/platform/Desktop.h"
#include "gui/platform/DesktopNotifier.h"
#include "gui/window/BatchTitle.h"
#include "gui/window/OutputSettingsPanel.h"
#include "gui/window/QuickEstimates.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QUrl>

namespace {

// Where the user finds why: the encoder said so, and its words are kept.
const QString FailureHint =
    QStringLiteral(" To see why, right-click a file marked \"Failed\" and choose \"Show Encoder Log\".");

} // namespace

BatchDriver::BatchDriver(QWidget* window, TaskQueue& tasks, const Preferences& preferences, const BatchSources& sources,
                         OutputSettingsPanel& settings)
    : QObject(window), m_window(window), m_tasks(tasks), m_preferences(preferences), m_sources(sources),
      m_settings(settings), m_engine(this)
{
    new BatchTitle(m_engine, m_window, this);
    connect(&m_engine, &BatchEngine::statusChanged, &m_tasks, &TaskQueue::setStatus);
    // The plan of each task goes to the list's plan column and status tip.
    connect(&m_engine, &BatchEngine::taskPlanned, this,
            [this](int row, PlanAction, const QString& reason) { emit planShown(m_tasks.at(row).FileName, reason); });
    connect(&m_engine, &BatchEngine::taskEstimated, this,
            [this](int row, const TaskEstimate& estimate) { emit estimateShown(m_tasks.at(row).FileName, estimate); });
    connect(&m_engine, &BatchEngine::taskFinished, this, [this](int, TaskStatus status) {
        if (status == TaskStatus::Complete)
            ++m_convertedCount;
    });
    connect(&m_engine, &BatchEngine::batchFinished, this, &BatchDriver::BatchFinished);
    KeepEncoderLogs(m_engine, m_tasks);
    // A file added during the batch joins it with what its probe found.
    FollowTaskQueue(m_engine, m_tasks, m_sources.probedInputs);
}

bool BatchDriver::IsTaskFixed(int row) const
{
    return m_busy && !m_engine.isWaiting(row);
}

BatchState BatchDriver::RunState() const
{
    return m_spent ? BatchState::Running : m_engine.state();
}

bool BatchDriver::CanPause() const
{
    // A batch that is stopping can no longer be paused.
    const BatchState state = m_engine.state();
    return m_busy && (state == BatchState::Running || state == BatchState::Paused);
}

bool BatchDriver::IsPaused() const
{
    return m_busy && m_engine.state() == BatchState::Paused;
}

void BatchDriver::Start()
{
    // A running batch, or a stopped one whose encoder has not ended yet,
    // still owns the window; a second batch never starts over it. After the
    // end of a batch has closed the window the driver is spent.
    if (m_busy || m_spent || m_engine.isBusy())
        return;
    if (!QFileInfo(m_settings.outputFolder()).isDir()) {
        ShowInformation(m_window, QStringLiteral("Output path does not exist"),
                        QStringLiteral("The output path does not exist. Please specify another one."));
        m_settings.outputFolderBox()->setFocus();
        return;
    }
    if (m_tasks.isEmpty())
        return;

    QString options;
    if (!BuildOptions(&options))
        return;
    SetBusyState(true);
    m_convertedCount = 0;
    BatchPlan plan = MakePlan(options);
    // The batch needs the processor and the adapter: no more quick tries.
    if (m_quick)
        m_quick->pause();
    m_engine.start(plan);
    emit pauseStateChanged();
}

void BatchDriver::Stop()
{
    m_engine.stop();
    emit pauseStateChanged();
}

void BatchDriver::PauseResume()
{
    if (m_engine.state() == BatchState::Paused)
        m_engine.resume();
    else
        m_engine.pause();
    emit pauseStateChanged();
}

void BatchDriver::WindowClosing()
{
    // A batch that has run to its end closes the window itself after going
    // idle, so only an interrupted batch gets here busy.
    if (!m_busy)
        return;
    m_engine.abandon();
    SetBusyState(false);
}

void BatchDriver::SetBusyState(bool busy)
{
    m_busy = busy;
    emit busyChanged(busy);
    emit pauseStateChanged();
}

bool BatchDriver::BuildOptions(QString* options)
{
    const QString path =
        ProfilePathIn(m_sources.profileFolder, m_sources.userProfileFolder, m_settings.profileBox()->currentText());
    // A profile that cannot be turned into switches must not be replaced by
    // the encoder's defaults without a word: the user is told what to mend
    // and no file is converted.
    try {
        BuildOptionString(path, *m_sources.editedProfile, *options);
        return true;
    } catch (const ProfileError& error) {
        Desktop::current().message(m_window, Desktop::Icon::Warning, QStringLiteral("Profile"),
                                   ProfileErrorText(error, ProfileErrorMoment::Converting), QMessageBox::Ok);
    } catch (const IniFileError& error) {
        Desktop::current().message(m_window, Desktop::Icon::Warning, QStringLiteral("Profile"),
                                   ProfileErrorText(error, ProfileErrorMoment::Converting), QMessageBox::Ok);
    }
    return false;
}

BatchPlan BatchDriver::MakePlan(const QString& options)
{
    // The settings dialog cannot be opened during a batch, so its choices
    // stand from here to the end; those for the end of the batch stay here.
    const PreferenceValues preferences = m_preferences.values();
    m_endChoices = preferences;
    BatchPlan plan =
        MakeBatchPlan(m_tasks.tasks(), m_sources.encoderPath, {options, *m_sources.profileExt}, preferences);
    if (m_sources.probedInputs)
        plan.knownFacts = FactsStillTrue(plan.tasks, *m_sources.probedInputs);
    // What is known now of each task's plan and estimate shows at once; the
    // engine says the rest as it starts each task (a quality target's
    // estimate once its samples have told it).
    ShowKnownEstimates(plan, options, preferences.copyWhenFits, nullptr);
    return plan;
}

void BatchDriver::ShowKnownEstimates(BatchPlan& plan, const QString& options, bool copyWhenFits,
                                     EstimatesBeforeStart* early)
{
    const QStringList switches = SplitCommandLine(options);
    QList<QuickEstimates::Try> tries;
    for (int row = 0; row < plan.tasks.size(); ++row) {
        const ltvItemData& task = plan.tasks.at(row);
        const bool skipped = plan.passOver.contains(row);
        const bool known = plan.knownFacts.contains(task.FileName);
        const ProbeFacts facts = plan.knownFacts.value(task.FileName);
        const TaskPlan taskPlan = PlanTask(facts, task, switches, plan.profileExt, plan.planPreferences, skipped);
        if (!early && copyWhenFits && (skipped || known))
            emit planShown(task.FileName, taskPlan.reason);
        // Before Start the list's estimates are worked out from what the
        // probes noted, the size included, and the disk is not read again.
        const ProbedInput noted = m_sources.probedInputs ? m_sources.probedInputs->value(task.FileName) : ProbedInput();
        const qint64 bytes = early                               ? noted.size
                             : QFileInfo(task.FileName).exists() ? QFileInfo(task.FileName).size()
                                                                 : -1;
        std::optional<TaskEstimate> estimate =
            skipped || !known ? std::nullopt
                              : EstimateWithoutSample(taskPlan, facts, task, switches, plan.profileExt, bytes);
        SamplerSetup setup;
        const SampleNeed need =
            estimate || !known || taskPlan.action != PlanAction::Convert
                ? SampleNeed::None
                : SampleNeedOf(PlanSwitches(taskPlan, facts, switches, plan.profileExt), task, facts, &setup);
        QString key;
        if (need != SampleNeed::None) {
            // The samples live beside the output, as the conversion's would.
            setup.output = TaskOutputFolder(plan.outputFolder, task) + QFileInfo(task.FileName).completeBaseName() +
                           plan.profileExt;
            key = QuickEstimates::KeyOf(setup, noted.size, noted.modified.toString(Qt::ISODateWithMs));
            if (const auto measured = m_quick ? m_quick->measured(key) : std::nullopt) {
                estimate = *measured;
                if (estimate && !early)
                    plan.measuredEstimates.insert(task.FileName, *estimate);
                if (const std::optional<double> chosen = m_quick->chosenValue(key); chosen && !early)
                    plan.searchStarts.insert(task.FileName, *chosen);
                key.clear();
            }
        }
        if (!early) {
            emit estimateShown(task.FileName, estimate);
            continue;
        }
        if (estimate) {
            early->known.insert(task.FileName, *estimate);
        } else if (key.isEmpty()) {
            // Measured, and the samples failed: a target's search runs again
            // at Start.
            if (need == SampleNeed::Search)
                early->atStart.insert(task.FileName);
        } else if (!QFileInfo(QFileInfo(setup.output).absolutePath()).isDir()) {
            // A folder not made yet gets no sample rather than a folder.
            if (need == SampleNeed::Search)
                early->atStart.insert(task.FileName);
        } else {
            const bool sound = std::any_of(facts.streams.cbegin(), facts.streams.cend(),
                                           [](const ProbeStream& s) { return s.kind == ProbeStream::Kind::Audio; });
            tries.append({key, setup, sound ? AudioBitRate(setup.arguments) : 0});
            early->measuring.insert(task.FileName);
        }
    }
    if (!early)
        return;
    if (!m_quick && !tries.isEmpty()) {
        m_quick = new QuickEstimates(m_sources.encoderPath, this);
        connect(m_quick, &QuickEstimates::measuredOne, this, &BatchDriver::estimateMeasured);
    }
    if (m_quick)
        m_quick->measureOnly(tries);
}

std::optional<EstimatesBeforeStart> BatchDriver::EstimatesOfList()
{
    // A batch's own estimates stand until the next change after it.
    if (m_busy || m_spent)
        return std::nullopt;
    // A profile that cannot be turned into switches says so at Start; until
    // then its files show no estimate.
    QString options;
    const QString path =
        ProfilePathIn(m_sources.profileFolder, m_sources.userProfileFolder, m_settings.profileBox()->currentText());
    try {
        BuildOptionString(path, *m_sources.editedProfile, options);
    } catch (const ProfileError&) {
        return EstimatesBeforeStart{};
    } catch (const IniFileError&) {
        return EstimatesBeforeStart{};
    }
    const PreferenceValues preferences = m_preferences.values();
    BatchPlan plan =
        MakeBatchPlan(m_tasks.tasks(), m_sources.encoderPath, {options, *m_sources.profileExt}, preferences);
    if (m_sources.probedInputs) {
        for (const ltvItemData& task : std::as_const(plan.tasks)) {
            const auto found = m_sources.probedInputs->constFind(task.FileName);
            if (found != m_sources.probedInputs->cend())
                plan.knownFacts.insert(task.FileName, found->facts);
        }
    }
    EstimatesBeforeStart early;
    ShowKnownEstimates(plan, options, preferences.copyWhenFits, &early);
    return early;
}

void BatchDriver::BatchFinished(const BatchOutcome& outcome)
{
    // Before any message box: the notice is what reaches a user who is in
    // another window, and a message box waits there until it is answered.
    NotifyIfAway(outcome);
    switch (outcome.end) {
    case BatchEnd::Completed:
        EndOfBatch(outcome);
        return;
    case BatchEnd::Stopped:
        ShowInformation(m_window, QStringLiteral("Cancel"), QStringLiteral("The Coversion is canceled."));
        break;
    case BatchEnd::LaunchFailed:
        Desktop::current().message(m_window, Desktop::Icon::None, QCoreApplication::applicationName(),
                                   QStringLiteral("Error on CreateProcess()"), QMessageBox::Ok);
        break;
    }
    SetBusyState(false);
}

void BatchDriver::EndOfBatch(const BatchOutcome& outcome)
{
    if (m_endChoices.autoTurnOff || m_endChoices.autoExit) {
        // The window goes idle before it closes, so that closing finds no
        // batch to interrupt; the run state stays 1 until the program ends.
        m_spent = true;
        SetBusyState(false);
        if (m_endChoices.autoTurnOff)
            Desktop::current().powerOff();
        m_window->close();
        return;
    }

    if (outcome.failedCount == 0) {
        ShowInformation(m_window, QStringLiteral("Complete"),
                        QStringLiteral("The coversion is completed successfully."));
    } else {
        Desktop::current().message(m_window, Desktop::Icon::Warning, QStringLiteral("Complete"),
                                   QStringLiteral("The coversion is completed, but %1 of %2 files failed.")
                                           .arg(outcome.failedCount)
                                           .arg(outcome.taskCount) +
                                       FailureHint,
                                   QMessageBox::Ok);
    }
    // The folder is opened as the user typed it, after the message.
    if (m_endChoices.autoOpenDir)
        OpenOutputFolder(m_window, outcome.outputFolder);
    SetBusyState(false);
}

void BatchDriver::NotifyIfAway(const BatchOutcome& outcome)
{
    if (m_window->isActiveWindow())
        return;
    if (!m_notifier) {
        m_notifier = new DesktopNotifier(this);
        connect(m_notifier, &DesktopNotifier::activated, this, &BatchDriver::BringForward);
    }
    const BatchNotice notice = MakeBatchNotice(outcome.end, outcome.taskCount, m_convertedCount, outcome.failedCount,
                                               m_engine.clock().elapsedSeconds);
    m_notifier->notify(notice.summary, notice.body);
}

void BatchDriver::BringForward()
{
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}
