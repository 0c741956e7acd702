#include "gui/window/BatchDriver.h"

#include "core/tasks/TaskQueue.h"

#include "core/conversion/BatchNotice.h"
#include "core/conversion/EncoderLog.h"
#include "core/conversion/QueueFollowing.h"
#include "core/platform/PathRules.h"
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
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/BatchTitle.h"
#include "gui/window/RunningTasksView.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

namespace {

// Where the user finds why: the encoder said so, and its words are kept.
const QString FailureHint =
    QStringLiteral(" To see why, right-click a file marked \"Failed\" and choose \"Show Encoder Log\".");

QString PercentText(int percent)
{
    return QString::number(percent) + u'%';
}

} // namespace

BatchDriver::BatchDriver(const BatchDriverParts& parts) : QObject(parts.window), m_parts(parts), m_engine(this)
{
    new RunningTasksView(m_engine, *m_parts.Tasks, m_parts.ltvTask, m_parts.labConvertingFile, this);
    new BatchTitle(m_engine, m_parts.window, this);
    connect(&m_engine, &BatchEngine::statusChanged, this, &BatchDriver::SetStatus);
    connect(&m_engine, &BatchEngine::progress, this, &BatchDriver::ShowProgress);
    connect(&m_engine, &BatchEngine::taskFinished, this, [this](int, TaskStatus status) {
        if (status == TaskStatus::Complete)
            ++m_convertedCount;
    });
    connect(&m_engine, &BatchEngine::batchFinished, this, &BatchDriver::BatchFinished);
    KeepEncoderLogs(m_engine, *m_parts.Tasks);
    FollowTaskQueue(m_engine, *m_parts.Tasks);
}

bool BatchDriver::IsTaskFixed(int row) const
{
    return m_busy && !m_engine.isWaiting(row);
}

int BatchDriver::RunState() const
{
    // The engine's states are numbered as the window's run state.
    return m_spent ? 1 : int(m_engine.state());
}

void BatchDriver::Start()
{
    // A running batch, or a stopped one whose encoder has not ended yet,
    // still owns the window; a second batch never starts over it. After the
    // end of a batch has closed the window the driver is spent.
    if (m_busy || m_spent || m_engine.isBusy())
        return;
    m_parts.ltvTask->setFocus();
    if (!QFileInfo(m_parts.edtOutputdir->text()).isDir()) {
        ShowInformation(m_parts.window, QStringLiteral("Output path does not exist"),
                        QStringLiteral("The output path does not exist. Please specify another one."));
        m_parts.edtOutputdir->setFocus();
        return;
    }
    if (m_parts.Tasks->isEmpty())
        return;

    SetBusyState(true);
    QString options;
    if (!BuildOptions(&options)) {
        SetBusyState(false);
        return;
    }
    SetUpBatch();
    m_convertedCount = 0;
    m_engine.start(MakePlan(options));
    ShowPauseState();
}

void BatchDriver::Stop()
{
    m_engine.stop();
    ShowPauseState();
}

void BatchDriver::PauseResume()
{
    if (m_engine.state() == BatchState::Paused)
        m_engine.resume();
    else
        m_engine.pause();
    ShowPauseState();
    // The clock shows the held time at once, not a tick later.
    if (m_busy)
        Tick();
}

void BatchDriver::ShowPauseState()
{
    const BatchState state = m_engine.state();
    const bool paused = m_busy && state == BatchState::Paused;
    m_parts.imgPause->setVisible(!paused);
    m_parts.imgResume->setVisible(paused);
    // A batch that is stopping can no longer be paused.
    m_parts.tbtnPause->setEnabled(m_busy && (state == BatchState::Running || paused));
    m_parts.tbtnPause->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
}

void BatchDriver::Tick()
{
    // The clock follows the wall clock even when ticks are late or merged.
    ShowReading(m_engine.clock());
}

void BatchDriver::ShowClock(qint64 elapsedSeconds)
{
    ShowReading(m_engine.clockAt(elapsedSeconds, m_parts.pgbTotal->value()));
}

void BatchDriver::ShowReading(const ClockReading& reading)
{
    m_parts.labElapsed->setText(SecondsToTimeText(double(reading.elapsedSeconds)));
    m_parts.labRemaining->setText(SecondsToTimeText(double(reading.remainingSeconds)));
}

void BatchDriver::WindowClosing()
{
    // A batch that has run to its end closes the window itself after going
    // idle, so only an interrupted batch gets here busy.
    if (!m_busy)
        return;
    m_parts.timerTime->stop();
    m_engine.abandon();
    ShowSettingsPanel();
    SetBusyState(false);
}

void BatchDriver::SetBusyState(bool busy)
{
    m_busy = busy;
    if (busy)
        m_parts.FilterGraph->stop();
    // The list stays open during a batch: files are added to it, and the
    // tasks that wait are moved or removed (the editing commands leave the
    // others alone). Clear and the settings would change what runs.
    for (QWidget* control : {m_parts.sbtnClear, m_parts.sbtnOptions})
        control->setEnabled(!busy);
    // Its key must not reach around the disabled button.
    m_parts.tbtnSetting->setEnabled(!busy);
    m_parts.imgStart->setVisible(!busy);
    m_parts.imgStop->setVisible(busy);
    // The hidden Stop command answers only while there is a batch to stop.
    m_parts.tbtnStop->setEnabled(busy);
    ShowPauseState();
}

bool BatchDriver::BuildOptions(QString* options)
{
    const QString path =
        ProfilePathIn(m_parts.ProfileFolder, m_parts.UserProfileFolder, m_parts.cmbProfile->currentText());
    const ParameterGrids grids = m_parts.grids;
    const GridValueLookup shownValue = [grids](int grid, const QString& name) {
        const ValueListEditor* editor = grids.grid(grid);
        return editor ? editor->Values(name) : QString();
    };
    // A profile that cannot be turned into switches must not be replaced by
    // the encoder's defaults without a word: the user is told what to mend
    // and no file is converted.
    try {
        BuildOptionString(path, shownValue, *options);
        return true;
    } catch (const ProfileError& error) {
        Desktop::current().message(m_parts.window, Desktop::Icon::Warning, QStringLiteral("Profile"),
                                   ProfileErrorText(error, ProfileErrorMoment::Converting), QMessageBox::Ok);
    } catch (const IniFileError& error) {
        Desktop::current().message(m_parts.window, Desktop::Icon::Warning, QStringLiteral("Profile"),
                                   ProfileErrorText(error, ProfileErrorMoment::Converting), QMessageBox::Ok);
    }
    return false;
}

void BatchDriver::SetUpBatch()
{
    m_parts.labConvertingFile->clear();
    m_parts.labElapsed->clear();
    m_parts.labRemaining->clear();
    ShowProgress(0, 0);
    m_parts.panBottomCenter->hide();
    m_parts.panBottomLeft->show();
    m_parts.timerTime->start();
}

BatchPlan BatchDriver::MakePlan(const QString& options)
{
    // The settings dialog cannot be opened during a batch, so its choices
    // stand from here to the end; those for the end of the batch stay here.
    const PreferenceValues preferences = m_parts.Prefs->values();
    m_endChoices = preferences;
    BatchPlan plan =
        MakeBatchPlan(m_parts.Tasks->tasks(), m_parts.EncoderPath, {options, *m_parts.ProfileExt}, preferences);
    if (m_parts.ProbedInputs)
        plan.knownFacts = FactsStillTrue(plan.tasks, *m_parts.ProbedInputs);
    return plan;
}

void BatchDriver::ShowProgress(int currentPercent, int totalPercent)
{
    m_parts.pgbCurrent->setValue(currentPercent);
    m_parts.pgbTotal->setValue(totalPercent);
    m_parts.labCurProgress->setText(PercentText(m_parts.pgbCurrent->value()));
    m_parts.labTotalProgress->setText(PercentText(m_parts.pgbTotal->value()));
}

void BatchDriver::BatchFinished(const BatchOutcome& outcome)
{
    m_parts.timerTime->stop();
    // Before any message box: the notice is what reaches a user who is in
    // another window, and a message box waits there until it is answered.
    NotifyIfAway(outcome);
    switch (outcome.end) {
    case BatchEnd::Completed:
        EndOfBatch(outcome);
        return;
    case BatchEnd::Stopped:
        ShowInformation(m_parts.window, QStringLiteral("Cancel"), QStringLiteral("The Coversion is canceled."));
        break;
    case BatchEnd::LaunchFailed:
        Desktop::current().message(m_parts.window, Desktop::Icon::None, QCoreApplication::applicationName(),
                                   QStringLiteral("Error on CreateProcess()"), QMessageBox::Ok);
        break;
    }
    ShowSettingsPanel();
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
        m_parts.window->close();
        return;
    }

    if (outcome.failedCount == 0) {
        ShowInformation(m_parts.window, QStringLiteral("Complete"),
                        QStringLiteral("The coversion is completed successfully."));
    } else {
        Desktop::current().message(m_parts.window, Desktop::Icon::Warning, QStringLiteral("Complete"),
                                   QStringLiteral("The coversion is completed, but %1 of %2 files failed.")
                                           .arg(outcome.failedCount)
                                           .arg(outcome.taskCount) +
                                       FailureHint,
                                   QMessageBox::Ok);
    }
    // The folder is opened as the user typed it, after the message.
    if (m_endChoices.autoOpenDir)
        OpenOutputFolder(m_parts.window, outcome.outputFolder);
    ShowSettingsPanel();
    SetBusyState(false);
}

void BatchDriver::NotifyIfAway(const BatchOutcome& outcome)
{
    if (m_parts.window->isActiveWindow())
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
    if (m_parts.window->isMinimized())
        m_parts.window->showNormal();
    m_parts.window->raise();
    m_parts.window->activateWindow();
}

void BatchDriver::ShowSettingsPanel()
{
    m_parts.panBottomLeft->hide();
    m_parts.panBottomCenter->show();
}

void BatchDriver::SetStatus(int row, TaskStatus status)
{
    m_parts.Tasks->setStatus(row, status);
}
