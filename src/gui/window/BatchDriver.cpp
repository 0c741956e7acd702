#include "gui/window/BatchDriver.h"

#include "core/tasks/TaskQueue.h"

#include "core/conversion/BatchNotice.h"
#include "core/conversion/EncoderLog.h"
#include "core/platform/PathRules.h"
#include "core/profiles/OptionSynthesis.h"
#include "core/profiles/ProfileCatalogue.h"
#include "core/profiles/ProfileError.h"
#include "core/storage/TNewInifile.h"
#include "core/tasks/TaskRecord.h"
#include "core/tasks/TimeText.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/platform/Desktop.h"
#include "gui/platform/DesktopNotifier.h"
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/TMainForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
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
    connect(&m_engine, &BatchEngine::taskFinished, this, [this](int, const QString& status) {
        if (status == QStringLiteral("Complete"))
            ++m_convertedCount;
    });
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
        Desktop::current().message(
            &m_form, Desktop::Icon::Warning, QStringLiteral("Profile"),
            QStringLiteral("The profile \"%1\" cannot be used: its parameter \"%2\" is broken.\n%3\n"
                           "No file was converted.")
                .arg(QDir::toNativeSeparators(error.profilePath()), error.parameter(), error.problem()),
            QMessageBox::Ok);
    } catch (const IniFileError& error) {
        Desktop::current().message(&m_form, Desktop::Icon::Warning, QStringLiteral("Profile"),
                                   QStringLiteral("The profile \"%1\" cannot be used: %2\nNo file was converted.")
                                       .arg(QDir::toNativeSeparators(error.path()), error.reason()),
                                   QMessageBox::Ok);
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

BatchPlan BatchDriver::MakePlan(const QString& options) const
{
    BatchPlan plan;
    plan.tasks = m_form.Tasks->tasks();
    plan.encoderPath = m_form.EncoderPath;
    plan.options = options;
    plan.outputFolder = m_form.edtOutputdir->text();
    plan.profileExt = m_form.ProfileExt;
    // The settings dialog cannot be opened during a batch, so its choices
    // stand from here to the end.
    const TSettingForm& settings = *m_form.SettingForm;
    plan.overwrite = !settings.rdbRename->isChecked();
    plan.turnOff = settings.chkTurnoff->isChecked();
    plan.exitAfter = settings.chkExit->isChecked();
    plan.openFolder = settings.chkOpenDir->isChecked();
    return plan;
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
    // Before any message box: the notice is what reaches a user who is in
    // another window, and a message box waits there until it is answered.
    NotifyIfAway(outcome);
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
    if (outcome.turnOff || outcome.exitAfter) {
        // The window goes idle before it closes, so that closing finds no
        // batch to interrupt; the run state stays 1 until the program ends.
        m_spent = true;
        SetBusyState(false);
        if (outcome.turnOff)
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
    if (outcome.openFolder)
        Desktop::current().openUrl(QUrl::fromLocalFile(outcome.outputFolder));
    ShowSettingsPanel();
    SetBusyState(false);
}

void BatchDriver::NotifyIfAway(const BatchOutcome& outcome)
{
    if (m_form.isActiveWindow())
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
    if (m_form.isMinimized())
        m_form.showNormal();
    m_form.raise();
    m_form.activateWindow();
}

void BatchDriver::ShowSettingsPanel()
{
    m_form.panBottomLeft->hide();
    m_form.panBottomCenter->show();
}

void BatchDriver::SetStatus(int row, const QString& status)
{
    m_form.Tasks->setStatus(row, status);
}
