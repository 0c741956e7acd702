#pragma once

#include "core/conversion/BatchEngine.h"
#include "gui/widgets/ParameterGrids.h"

#include <QObject>
#include <QString>

class DesktopNotifier;
class Preferences;
class PictureButton;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMediaPlayer;
class QProgressBar;
class QTimer;
class QToolButton;
class QTreeView;
class TaskQueue;

// What the batch driver works with, under the main window's names: the
// tasks and the preferences, where the encoder and the profiles are, and
// the widgets a batch shows itself in or disables. `window` owns the
// messages and is closed by an end of batch that asks for it.
struct BatchDriverParts {
    QWidget* window = nullptr;
    TaskQueue* Tasks = nullptr;
    const Preferences* Prefs = nullptr;
    QString EncoderPath;
    QString ProfileFolder;
    QString UserProfileFolder;
    // The window's, which follows the profile loaded.
    const QString* ProfileExt = nullptr;
    ParameterGrids grids;
    QComboBox* cmbProfile = nullptr;
    QLineEdit* edtOutputdir = nullptr;
    QTreeView* ltvTask = nullptr;
    QMediaPlayer* FilterGraph = nullptr;
    QToolButton* sbtnAddFile = nullptr;
    QToolButton* sbtnAddDir = nullptr;
    QToolButton* sbtnUp = nullptr;
    QToolButton* sbtnDown = nullptr;
    QToolButton* sbtnDelete = nullptr;
    QToolButton* sbtnClear = nullptr;
    QToolButton* sbtnOptions = nullptr;
    QAction* tbtnAddFile = nullptr;
    QAction* tbtnAddDir = nullptr;
    QAction* tbtnSetting = nullptr;
    QAction* tbtnStop = nullptr;
    QAction* tbtnPause = nullptr;
    PictureButton* imgStart = nullptr;
    PictureButton* imgStop = nullptr;
    PictureButton* imgPause = nullptr;
    PictureButton* imgResume = nullptr;
    QWidget* panBottomCenter = nullptr;
    QWidget* panBottomLeft = nullptr;
    QLabel* labConvertingFile = nullptr;
    QLabel* labElapsed = nullptr;
    QLabel* labRemaining = nullptr;
    QProgressBar* pgbCurrent = nullptr;
    QProgressBar* pgbTotal = nullptr;
    QLabel* labCurProgress = nullptr;
    QLabel* labTotalProgress = nullptr;
    QTimer* timerTime = nullptr;
    // What the probes found when the files were added, by path: a batch
    // does not probe those files again while they are unchanged.
    const QHash<QString, ProbedInput>* ProbedInputs = nullptr;
};

// Binds the batch engine to the main window: Start gathers the tasks of
// the list and the choices of the window and the settings dialog into a
// plan, and what the engine reports moves the bars, labels and statuses.
// The end of the batch is acted on here, with the messages, the folder,
// closing the window and power-off. The window stays responsive
// throughout and never waits inside a handler.
class BatchDriver final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchDriver)

public:
    // Lives as a child of `parts.window`.
    explicit BatchDriver(const BatchDriverParts& parts);

    // 0 idle, 1 running, 2 stop requested, 3 paused; 1 for good once the
    // end of a batch has closed the window.
    int RunState() const;
    // True from Start until the window is back in its idle state, which for
    // a stopped batch is only once its encoder has ended.
    bool IsBusy() const { return m_busy; }
    // Whether the task at `row` belongs to the batch that runs and has
    // started or ended in it: such a task is neither moved nor removed.
    bool IsTaskFixed(int row) const;

    void Start(); // tbtnStartClick
    void Stop();  // tbtnStopClick
    // Pauses a running batch, or resumes a paused one (tbtnPauseClick).
    void PauseResume();
    void Tick();          // timerTimeTimer
    void WindowClosing(); // the main window closes, maybe during a batch

    // Shows `elapsedSeconds` since the batch began and the estimate of the
    // time left at the pace the total bar shows now.
    void ShowClock(qint64 elapsedSeconds);

private:
    void SetBusyState(bool busy);
    // Pause or Resume on view and the command usable as the batch allows.
    void ShowPauseState();
    bool BuildOptions(QString* options);
    void SetUpBatch();
    BatchPlan MakePlan(const QString& options);
    void ShowProgress(int currentPercent, int totalPercent);
    void ShowReading(const ClockReading& reading);
    void BatchFinished(const BatchOutcome& outcome);
    void EndOfBatch(const BatchOutcome& outcome);
    // One desktop notification for a batch that ended while the window was
    // not the active one; clicking it brings the window forward.
    void NotifyIfAway(const BatchOutcome& outcome);
    void BringForward();
    void ShowSettingsPanel();
    void SetStatus(int row, TaskStatus status);

    BatchDriverParts m_parts;
    BatchEngine m_engine;
    bool m_busy = false;
    // Set when the end of a batch has closed the window: the run state
    // stays 1 and no batch starts again.
    bool m_spent = false;
    // Tasks of the running batch that ended "Complete".
    int m_convertedCount = 0;
    // Made at the first notification: a window that never sends one never
    // touches the session bus.
    DesktopNotifier* m_notifier = nullptr;
    // What the user wants done once the batch has run to its end, as the
    // settings stood when it started.
    PreferenceValues m_endChoices;
};
