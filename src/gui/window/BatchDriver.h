#pragma once

#include "core/conversion/BatchEngine.h"

#include <QObject>
#include <QString>

class DesktopNotifier;
class TMainForm;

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
    explicit BatchDriver(TMainForm& form);

    // 0 idle, 1 running, 2 stop requested, 3 paused; 1 for good once the
    // end of a batch has closed the window.
    int RunState() const;
    // True from Start until the window is back in its idle state, which for
    // a stopped batch is only once its encoder has ended.
    bool IsBusy() const { return m_busy; }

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
    BatchPlan MakePlan(const QString& options) const;
    void ShowProgress(int currentPercent, int totalPercent);
    void ShowReading(const ClockReading& reading);
    void BatchFinished(const BatchOutcome& outcome);
    void EndOfBatch(const BatchOutcome& outcome);
    // One desktop notification for a batch that ended while the window was
    // not the active one; clicking it brings the window forward.
    void NotifyIfAway(const BatchOutcome& outcome);
    void BringForward();
    void ShowSettingsPanel();
    void SetStatus(int row, const QString& status);

    TMainForm& m_form;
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
};
