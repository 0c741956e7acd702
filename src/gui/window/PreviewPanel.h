#pragma once

#include <QFrame>

class PreviewPlayer;
class QGridLayout;
class QLabel;
class QMediaPlayer;
class QPixmap;
class QSlider;
class QToolButton;
class QTreeView;
class TaskQueue;

// The preview above the groups (panPreview): the video window with its
// notice for files that cannot be played, the seek bar, Play, Pause and
// Stop, and the position. It plays the task selected in the list. Until
// the first preview the video window is a black screen of its size: the
// real one, and the media backend behind it, are made when something is
// to play.
class PreviewPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewPanel)

public:
    explicit PreviewPanel(QWidget* parent);

    // Makes the player, which previews the task of `tasks` selected in
    // `list` after `encoderPath` has probed its file.
    void attach(const TaskQueue& tasks, QTreeView* list, const QString& encoderPath);
    PreviewPlayer& player() const { return *m_player; }
    // Stops what plays; a batch wants the machine for itself.
    void stopPlaying();
    // Shows the seek bar's position (whole seconds) in labPreviewTime.
    void TrackBarTimer();
    // The controls that take the focus, in reading order.
    QList<QWidget*> focusOrder() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The player made its media player: the video window takes the
    // screen's place and becomes its output.
    void makeVideoWindow(QMediaPlayer* graph);
    void showPosition(int seconds, int length);
    void showPicture(const QPixmap& picture);
    void seekToTrackBar();

    QGridLayout* m_screenGrid = nullptr;
    // VideoWindow1: the black screen, and after the first preview the video widget.
    QWidget* m_video = nullptr;
    QLabel* m_notPlayable = nullptr;
    QSlider* m_trackBar = nullptr;
    QToolButton* m_play = nullptr;
    QToolButton* m_pause = nullptr;
    QToolButton* m_stop = nullptr;
    QLabel* m_time = nullptr;
    // Over the video while nothing plays: the first picture of the task
    // selected; under the position, its length.
    QLabel* m_frame = nullptr;
    QLabel* m_length = nullptr;
    PreviewPlayer* m_player = nullptr;
};
