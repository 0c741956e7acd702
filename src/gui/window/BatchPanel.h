#pragma once

#include <QFrame>

#include <functional>

class BatchEngine;
class PictureButton;
class QLabel;
class QProgressBar;
class QTimer;
class QTreeView;
class TaskQueue;
class WindowCommands;
struct ClockReading;

// The bottom of the main window (panBottom): the settings panel, which a
// batch replaces by its progress (panBottomLeft: the file converting, the
// clock, the bars, Pause and Resume), and the Start and Stop pictures
// (panBottomRight). It follows the batch engine itself: the bars, the
// clock and the running rows of the list show what the engine reports.
class BatchPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchPanel)

public:
    // The pictures run `commands`' Stop and Pause; Start asks with startWanted.
    // `makeSettings` builds the output settings panel as a child of the panel
    // it is given (built in place: a widget moved to another parent has its
    // whole tree styled again).
    BatchPanel(const WindowCommands& commands, const std::function<QWidget*(QWidget*)>& makeSettings, QWidget* parent);

    // Shows what `engine` reports of its batches over `tasks`, whose running
    // rows in `list` show their progress.
    void attach(BatchEngine& engine, TaskQueue& tasks, QTreeView* list);
    // A batch owns the window (the progress on view, the clock running and
    // Stop in place of Start) or the window is idle again. A batch that
    // closes the window at its end leaves its progress on view
    // (`progressStays`) until the program ends.
    void showBusy(bool busy, bool progressStays = false);
    // Pause or Resume on view beside Stop.
    void showPaused(bool paused);
    // Shows the batch's clock as it stands now.
    void tick();
    // Shows `elapsedSeconds` since the batch began and the estimate of the
    // time left at the pace the total bar shows now.
    void showClock(qint64 elapsedSeconds);
    // The estimated total of the batch, as the total bar's tip; empty for none.
    void showEstimateTotal(const QString& total);
    // The controls that take the focus, in reading order.
    QList<QWidget*> focusOrder() const;

signals:
    // The Start picture was pressed.
    void startWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildProgress(const WindowCommands& commands);
    QWidget* buildPictures(const WindowCommands& commands);
    void showProgress(int currentPercent, int totalPercent);
    void showReading(const ClockReading& reading);

    BatchEngine* m_engine = nullptr;
    QWidget* m_settings = nullptr;
    QWidget* m_progress = nullptr;
    QLabel* m_convertingFile = nullptr;
    QLabel* m_elapsed = nullptr;
    QLabel* m_remaining = nullptr;
    QProgressBar* m_current = nullptr;
    QLabel* m_currentText = nullptr;
    QProgressBar* m_total = nullptr;
    QLabel* m_totalText = nullptr;
    PictureButton* m_pause = nullptr;
    PictureButton* m_resume = nullptr;
    QWidget* m_pictures = nullptr;
    QLabel* m_picturesBackground = nullptr;
    PictureButton* m_start = nullptr;
    PictureButton* m_stop = nullptr;
    QTimer* m_clock = nullptr;
};
