#pragma once

#include "core/conversion/BatchEngine.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class DesktopNotifier;
class EditedProfile;
class OutputSettingsPanel;
class Preferences;
class QuickEstimates;
class TaskQueue;

// What a batch's plan is made of besides the tasks and the preferences:
// where the encoder and the profiles are, the profile in the grids and
// what the probes found when the files were added.
struct BatchSources {
    QString encoderPath;
    QString profileFolder;
    QString userProfileFolder;
    // The window's, which follows the profile loaded.
    const QString* profileExt = nullptr;
    // The profile's rows with the values the grids show.
    const EditedProfile* editedProfile = nullptr;
    // By path: a batch does not probe those files again while they are unchanged.
    const QHash<QString, ProbedInput>* probedInputs = nullptr;
};

// The estimates the list shows before Start, by input path.
struct EstimatesBeforeStart {
    QHash<QString, TaskEstimate> known;
    // Tasks whose estimates their samples give once the batch starts.
    QSet<QString> atStart;
    // Tasks whose quick try is waiting or running now.
    QSet<QString> measuring;
};

// Runs the main window's batches: Start gathers the tasks of the list and
// the choices of the window and the settings dialog into a plan for the
// batch engine, whose reports the batch panel shows.
// The end of the batch is acted on here, with the messages, the folder,
// closing the window and power-off. The window stays responsive
// throughout and never waits inside a handler.
class BatchDriver final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchDriver)

public:
    // Lives as a child of `window`, which owns the messages and is closed by
    // an end of batch that asks for it. The profile and the output folder
    // are those `settings` shows.
    BatchDriver(QWidget* window, TaskQueue& tasks, const Preferences& preferences, const BatchSources& sources,
                OutputSettingsPanel& settings);

    // The engine's state; Running for good once the end of a batch has
    // closed the window.
    BatchState RunState() const;
    // A batch runs and can be paused, or is paused and can be resumed.
    bool CanPause() const;
    bool IsPaused() const;
    // True from Start until the window is back in its idle state, which for
    // a stopped batch is only once its encoder has ended.
    bool IsBusy() const { return m_busy; }
    // The end of a batch is closing the window: no batch starts again.
    bool ClosesWindow() const { return m_spent; }
    // The engine, whose busyChanged says when a batch begins and when its
    // last encoder has ended.
    BatchEngine& engine() { return m_engine; }
    // Whether the task at `row` belongs to the batch that runs and has
    // started or ended in it: such a task is neither moved nor removed.
    bool IsTaskFixed(int row) const;

    void Start(); // the Start command
    void Stop();  // the Stop command
    // Pauses a running batch, or resumes a paused one (the Pause command).
    void PauseResume();
    void WindowClosing(); // the main window closes, maybe during a batch
    // While no batch runs, each task's estimate that needs no sample (a bit
    // rate's size, a copy's) or that a quick try has measured (a constant
    // quality's), the tasks whose quick tries are still to come (started
    // here in the background, in the list's order) and those whose samples
    // give theirs at Start: the list as it stands, the profile as the grids
    // show it. nullopt while a batch's own estimates stand.
    std::optional<EstimatesBeforeStart> EstimatesOfList();

signals:
    // Start has taken the window for a batch, or the window is idle again.
    void busyChanged(bool busy);
    // The batch was paused, resumed, asked to stop or ended.
    void pauseStateChanged();
    // What will be done with the file `fileName`, and why (shown only when
    // files that fit may be copied).
    void planShown(const QString& fileName, const QString& reason);
    // What the output of the file `fileName` will weigh and its conversion
    // take; nullopt when that is not known (any more).
    void estimateShown(const QString& fileName, const std::optional<TaskEstimate>& estimate);
    // A quick try before Start has measured a task's estimate.
    void estimateMeasured();

private:
    void SetBusyState(bool busy);
    bool BuildOptions(QString* options);
    BatchPlan MakePlan(const QString& options);
    // What is known of each task's estimate without a sample: emitted at
    // Start (with its plan where files that fit may be copied), gathered
    // into `early` before it, with the tasks that wait for their samples.
    // At Start the quick tries' estimates go into the plan, for the engine
    // to report the real size beside.
    void ShowKnownEstimates(BatchPlan& plan, const QString& options, bool copyWhenFits, EstimatesBeforeStart* early);
    void BatchFinished(const BatchOutcome& outcome);
    void EndOfBatch(const BatchOutcome& outcome);
    // One desktop notification for a batch that ended while the window was
    // not the active one; clicking it brings the window forward.
    void NotifyIfAway(const BatchOutcome& outcome);
    void BringForward();

    QWidget* m_window;
    TaskQueue& m_tasks;
    const Preferences& m_preferences;
    BatchSources m_sources;
    OutputSettingsPanel& m_settings;
    BatchEngine m_engine;
    bool m_busy = false;
    // Set when the end of a batch has closed the window: the run state
    // stays Running and no batch starts again.
    bool m_spent = false;
    // Tasks of the running batch that ended "Complete".
    int m_convertedCount = 0;
    // Made at the first notification: a window that never sends one never
    // touches the session bus.
    DesktopNotifier* m_notifier = nullptr;
    // What the user wants done once the batch has run to its end, as the
    // settings stood when it started.
    PreferenceValues m_endChoices;
    // Made when a task first wants a quick try.
    QuickEstimates* m_quick = nullptr;
};
