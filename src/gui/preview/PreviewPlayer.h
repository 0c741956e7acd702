#pragma once

#include "core/conversion/ProbeService.h"

#include <QObject>
#include <QString>

#include <memory>

class FirstFrame;
class QAbstractItemView;
class QAudioOutput;
class QMediaPlayer;
class QPixmap;
class QTemporaryDir;
class QTimer;
class TaskQueue;

// Plays a task's input file in the preview pane. What is loaded and whether
// it plays is the media player's own state; this class only chooses the
// file, reports the position once a second while playing, and turns the
// buttons into player commands. The pane that shows it owns its widgets:
// this class tells it what to show through its signals, and the pane asks
// for seeks. The media player, and with it the media backend, is made at
// the first preview, so that a session that never previews never loads it.
//
// The player picks its reader by a file's content, as ffmpeg does, and
// follows the addresses inside a playlist: a "video" that is a playlist
// would make the preview fetch from the network or read other files. So a
// file is handed to the player only after the encoder, which runs confined
// and reads nothing but media, has probed it and found its duration;
// anything else shows the notice and reaches nothing.
//
// While nothing plays, the pane shows the first picture of the task the
// user picks in the list, taken by the encoder (FirstFrame) rather than by
// the player, so that picking a row hands the file to nothing unconfined;
// the selected task's length stands under the position. An emptied list takes both
// away; a file that plays goes on playing.
class PreviewPlayer final : public QObject
{
    Q_OBJECT

public:
    // Previews the task of `tasks` selected in `list` after `encoderPath`
    // has probed its file.
    PreviewPlayer(QAbstractItemView* list, const TaskQueue& tasks, const QString& encoderPath,
                  QObject* parent = nullptr);
    ~PreviewPlayer() override;

    // Probes the first selected task's file (in list order), then loads it
    // and plays it from the start, or shows it as not playable. The caller
    // makes sure that a row is selected.
    void PreviewSelectedTask();
    void Play();        // sbtnPlay
    void PauseResume(); // sbtnPause
    void Stop();        // sbtnStop; also drops a file still being probed
    // Stops what plays, keeping a file being probed; a batch wants the machine.
    void stopPlayback();
    // Moves what plays to `seconds` from its start.
    void seekTo(int seconds);

    // The media player (FilterGraph), made now when no preview has made it yet.
    QMediaPlayer* mediaPlayer();
    // The media player if a preview has made it; null before.
    QMediaPlayer* madeMediaPlayer() const { return m_graph; }
    // The sound output, made at the first file previewed; null before it.
    QAudioOutput* audioOutput() const { return m_audioOutput; }
    // The seek bar's once-a-second position report; it runs only while playing.
    const QTimer* positionTimer() const { return m_positionTimer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The sound output, made (as a child of the player) at the first file
    // previewed, so that a session that never previews never opens a device.
    void audioOutputMade(QAudioOutput* output);
    // The media player has been made: the pane gives it its video output.
    void mediaPlayerMade(QMediaPlayer* graph);
    // While playing, once a second: the position and the length, in whole seconds.
    void positionReported(int seconds, int length);
    // The selected task's length as the pane shows it; empty for none.
    void lengthChanged(const QString& text);
    // The selected task's first picture; a null one shows none.
    void pictureChanged(const QPixmap& picture);
    // The picture is over the video while nothing plays.
    void pictureShown(bool shown);
    // The notice for a file that cannot be played.
    void notPlayableShown(bool shown);

private:
    // The task selected first, in list order; -1 for none.
    int firstSelectedRow() const;
    // The length, and the picture, of the task now selected first.
    void showSelectedLength();
    void showSelectedPicture();
    void frameTaken(const QString& input, const QString& imageFile);
    // The list was emptied: no picture and no length are shown.
    void showNothing();
    void probed(const QString& path, const ProbeFindings& findings);
    void ensureAudioOutput();
    void ensureMediaPlayer();
    void playbackStateChanged();
    void reportPosition();

    QAbstractItemView* m_list = nullptr;
    const TaskQueue& m_tasks;
    QMediaPlayer* m_graph = nullptr;
    QAudioOutput* m_audioOutput = nullptr;
    QTimer* m_positionTimer = nullptr;
    QString m_encoderPath;
    ProbeService m_probe;
    // The file being probed for the preview; empty when none is.
    QString m_probing;
    QTimer* m_selectionSettles = nullptr;
    // The list's viewport, compared with, never used: events may still
    // come from it while the list is being destroyed.
    QObject* m_listViewport = nullptr;
    // Set while a mouse press or a key in the list is handled.
    bool m_userPicking = false;
    // Made at the first picture taken: where they go, and who takes them.
    std::unique_ptr<QTemporaryDir> m_frameFolder;
    FirstFrame* m_frameTaker = nullptr;
    // The file whose picture is shown or being taken; empty for none.
    QString m_frameFile;
};
