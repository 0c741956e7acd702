#pragma once

#include "core/conversion/ProbeService.h"

#include <QObject>
#include <QString>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QTimer;
class QTreeView;
class TaskQueue;

// The parts of a window the preview drives: the player behind the video
// widget, the seek bar, the label of its position, the task list whose
// selection says what to play, and the notice shown over the video for a
// file that cannot be played.
struct PreviewWidgets {
    QMediaPlayer* graph = nullptr;
    QSlider* trackBar = nullptr;
    QLabel* timeLabel = nullptr;
    QTreeView* list = nullptr;
    QLabel* notPlayable = nullptr;
};

// Plays a task's input file in the preview pane. What is loaded and whether
// it plays is the media player's own state; this class only chooses the
// file, drives the seek bar once a second while playing, and turns the
// buttons into player commands.
//
// The player picks its reader by a file's content, as ffmpeg does, and
// follows the addresses inside a playlist: a "video" that is a playlist
// would make the preview fetch from the network or read other files. So a
// file is handed to the player only after the encoder, which runs confined
// and reads nothing but media, has probed it and found its duration;
// anything else shows the notice and reaches nothing.
class PreviewPlayer final : public QObject
{
    Q_OBJECT

public:
    PreviewPlayer(const PreviewWidgets& widgets, const TaskQueue& tasks, const QString& encoderPath,
                  QObject* parent = nullptr);

    // Probes the first selected task's file (in list order), then loads it
    // and plays it from the start, or shows it as not playable. The caller
    // makes sure that a row is selected.
    void PreviewSelectedTask();
    void Play();        // sbtnPlay
    void PauseResume(); // sbtnPause
    void Stop();        // sbtnStop; also drops a file still being probed
    // Shows the seek bar's position (whole seconds) in labPreviewTime.
    void TrackBarTimer();

    // The sound output, made at the first file previewed; null before it.
    QAudioOutput* audioOutput() const { return m_audioOutput; }
    // The seek bar's once-a-second position report; it runs only while playing.
    const QTimer* positionTimer() const { return m_positionTimer; }

signals:
    // The sound output, made (as a child of the player) at the first file
    // previewed, so that a session that never previews never opens a device.
    void audioOutputMade(QAudioOutput* output);

private:
    void probed(const QString& path, const ProbeFindings& findings);
    void ensureAudioOutput();
    void playbackStateChanged();
    void reportPosition();
    void seekToTrackBar();

    PreviewWidgets m_widgets;
    const TaskQueue& m_tasks;
    QAudioOutput* m_audioOutput = nullptr;
    QTimer* m_positionTimer = nullptr;
    ProbeService m_probe;
    // The file being probed for the preview; empty when none is.
    QString m_probing;
};
