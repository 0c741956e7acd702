#include "gui/window/BatchDriver.h"

#include "core/tasks/TaskQueue.h"

#include "core/conversion/EncoderLog.h"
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
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/TMainForm.h"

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

BatchDriver::BatchDriver(TMainForm& form) : QObject(&form), m_form(form), m_engine(this)
{
    connect(&m_engine, &BatchEngine::taskStarted, this,
            [this](int, const QString& fileName) { m_form.labConvertingFile->setText(FileNamePart(fileName)); });
    connect(&m_engine, &BatchEngine::statusChanged, this, &BatchDriver::SetStatus);
    connect(&m_engine, &BatchEngine::progress, this, &BatchDriver::ShowProgress);
    connect(&m_engine, &BatchEngine::batchFinished, this, &BatchDriver::BatchFinished);
    KeepEncoderLogs(m_engine, *m_form.Tasks);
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
    m_form.ltvTask->setFocus();
    if (!QFileInfo(m_form.edtOutputdir->text()).isDir()) {
        ShowInformation(&m_form, QStringLiteral("Output path does not exist"),
                        QStringLiteral("The output path does not exist. Please specify another one."));
        m_form.edtOutputdir->setFocus();
        return;
    }
    if (m_form.Tasks->isEmpty())
        return;

    SetBusyState(true);
    QString options;
    if (!BuildOptions(&options)) {
        SetBusyState(false);
        return;
    }
    SetUpBatch();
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
    m_form.imgPause->setVisible(!paused);
    m_form.imgResume->setVisible(paused);
    // A batch that is stopping can no longer be paused.
    m_form.tbtnPause->setEnabled(m_busy && (state == BatchState::Running || paused));
    m_form.tbtnPause->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
}

void BatchDriver::Tick()
{
    // The clock follows the wall clock even when ticks are late or merged.
    ShowReading(m_engine.clock());
}

void BatchDriver::ShowClock(qint64 elapsedSeconds)
{
    ShowReading(m_engine.clockAt(elapsedSeconds, m_form.pgbTotal->value()));
}

void BatchDriver::ShowReading(const ClockReading& reading)
{
    m_form.labElapsed->setText(SecondsToTimeText(double(reading.elapsedSeconds)));
    m_form.labRemaining->setText(SecondsToTimeText(double(reading.remainingSeconds)));
}

void BatchDriver::WindowClosing()
{
    // A batch that has run to its end closes the window itself after going
    // idle, so only an interrupted batch gets here busy.
    if (!m_busy)
        return;
    m_form.timerTime->stop();
    m_engine.abandon();
    ShowSettingsPanel();
    SetBusyState(false);
}

void BatchDriver::SetBusyState(bool busy)
{
    m_busy = busy;
    if (busy)
        m_form.FilterGraph->stop();
    const QList<QWidget*> commands{m_form.sbtnAddFile, m_form.sbtnAddDir, m_form.sbtnUp,      m_form.sbtnDown,
                                   m_form.sbtnDelete,  m_form.sbtnClear,  m_form.sbtnOptions, m_form.ltvTask};
    for (QWidget* control : commands)
        control->setEnabled(!busy);
    // Their keys must not reach around the disabled buttons.
    for (QAction* command : {m_form.tbtnAddFile, m_form.tbtnAddDir, m_form.tbtnSetting})
        command->setEnabled(!busy);
    m_form.imgStart->setVisible(!busy);
    m_form.imgStop->setVisible(busy);
    // The hidden Stop command answers only while there is a batch to stop.
    m_form.tbtnStop->setEnabled(busy);
    ShowPauseState();
}

bool BatchDriver::BuildOptions(QString* options)
{
    const QString path =
        ProfilePathIn(m_form.ProfileFolder, m_form.UserProfileFolder, m_form.cmbProfile->currentText());
    const ParameterGrids grids = m_form.grids();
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
        Desktop::current().message(&m_form, Desktop::Icon::Warning, QStringLiteral("Profile"),
                                   ProfileErrorText(error, ProfileErrorMoment::Converting), QMessageBox::Ok);
    } catch (const IniFileError& error) {
        Desktop::current().message(&m_form, Desktop::Icon::Warning, QStringLiteral("Profile"),
                                   ProfileErrorText(error, ProfileErrorMoment::Converting), QMessageBox::Ok);
    }
    return false;
}

void BatchDriver::SetUpBatch()
{
    m_form.labConvertingFile->clear();
    m_form.labElapsed->clear();
    m_form.labRemaining->clear();
    ShowProgress(0, 0);
    m_form.panBottomCenter->hide();
    m_form.panBottomLeft->show();
    m_form.timerTime->start();
}

BatchPlan BatchDriver::MakePlan(const QString& options)
{
    // The settings dialog cannot be opened during a batch, so its choices
    // stand from here to the end; those for the end of the batch stay here.
    const PreferenceValues preferences = m_form.Prefs->values();
    m_endChoices = preferences;
    return MakeBatchPlan(m_form.Tasks->tasks(), m_form.EncoderPath, {options, m_form.ProfileExt}, preferences);
}

void BatchDriver::ShowProgress(int currentPercent, int totalPercent)
{
    m_form.pgbCurrent->setValue(currentPercent);
    m_form.pgbTotal->setValue(totalPercent);
    m_form.labCurProgress->setText(PercentText(m_form.pgbCurrent->value()));
    m_form.labTotalProgress->setText(PercentText(m_form.pgbTotal->value()));
}

void BatchDriver::BatchFinished(const BatchOutcome& outcome)
{
    m_form.timerTime->stop();
    switch (outcome.end) {
    case BatchEnd::Completed:
        EndOfBatch(outcome);
        return;
    case BatchEnd::Stopped:
        ShowInformation(&m_form, QStringLiteral("Cancel"), QStringLiteral("The Coversion is canceled."));
        break;
    case BatchEnd::LaunchFailed:
        Desktop::current().message(&m_form, Desktop::Icon::None, QCoreApplication::applicationName(),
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
        m_form.close();
        return;
    }

    if (outcome.failedCount == 0) {
        ShowInformation(&m_form, QStringLiteral("Complete"),
                        QStringLiteral("The coversion is completed successfully."));
    } else {
        Desktop::current().message(&m_form, Desktop::Icon::Warning, QStringLiteral("Complete"),
                                   QStringLiteral("The coversion is completed, but %1 of %2 files failed.")
                                           .arg(outcome.failedCount)
                                           .arg(outcome.taskCount) +
                                       FailureHint,
                                   QMessageBox::Ok);
    }
    // The folder is opened as the user typed it, after the message.
    if (m_endChoices.autoOpenDir)
        Desktop::current().openUrl(QUrl::fromLocalFile(outcome.outputFolder));
    ShowSettingsPanel();
    SetBusyState(false);
}

void BatchDriver::ShowSettingsPanel()
{
    m_form.panBottomLeft->hide();
    m_form.panBottomCenter->show();
}

void BatchDriver::SetStatus(int row, TaskStatus status)
{
    m_form.Tasks->setStatus(row, status);
}
