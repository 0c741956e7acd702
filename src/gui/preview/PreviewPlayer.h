#pragma once

#include <QObject>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QTimer;
class QTreeWidget;
class TaskQueue;

// The parts of a window the preview drives: the player behind the video
// widget, the seek bar, the label of its position, and the task list whose
// selection says what to play.
struct PreviewWidgets {
    QMediaPlayer* graph = nullptr;
    QSlider* trackBar = nullptr;
    QLabel* timeLabel = nullptr;
    QTreeWidget* list = nullptr;
};

// Plays a task's input file in the preview pane. What is loaded and whether
// it plays is the media player's own state; this class only chooses the
// file, drives the seek bar once a second while playing, and turns the
// buttons into player commands.
class PreviewPlayer final : public QObject
{
    Q_OBJECT

public:
    PreviewPlayer(const PreviewWidgets& widgets, const TaskQueue& tasks, QObject* parent = nullptr);

    // Loads the first selected task (in list order) and plays it from the
    // start. The caller makes sure that a row is selected.
    void PreviewSelectedTask();
    void Play();        // sbtnPlayClick
    void PauseResume(); // sbtnPauseClick
    void Stop();        // sbtnStopClick
    // Shows the seek bar's position (whole seconds) in labPreviewTime.
    void TrackBarTimer();

    // The seek bar's once-a-second position report; it runs only while playing.
    const QTimer* positionTimer() const { return m_positionTimer; }

signals:
    // The sound output, made (as a child of the player) at the first file
    // previewed, so that a session that never previews never opens a device.
    void audioOutputMade(QAudioOutput* output);

private:
    void ensureAudioOutput();
    void playbackStateChanged();
    void reportPosition();
    void seekToTrackBar();

    PreviewWidgets m_widgets;
    const TaskQueue& m_tasks;
    QAudioOutput* m_audioOutput = nullptr;
    QTimer* m_positionTimer = nullptr;
};
