/*
 * Builds the preview area and, once attach runs, connects it to a PreviewPlayer made over the task
 * list. The area has a black screen with a still-picture label and a "cannot be previewed" label
 * stacked in one grid cell, a seek slider, Play, Pause and Stop buttons, and a time readout laid
 * over a backing image. The player drives the panel: it hands over its QMediaPlayer, for which the
 * placeholder screen is swapped for a QVideoWidget, and it reports the position, the length, the
 * picture and which overlay to show. The slider seeks through the player, so attach must run
 * before the slider is used.
 */
#include "gui/window/PreviewPanel.h"

#include "core/tasks/TimeText.h"
#include "gui/artwork/Artwork.h"
#include "gui/preview/PreviewPlayer.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

// The buttons carry no text, so the tip also serves as the accessible name; autoRaise keeps them
// flat until hovered.
QToolButton* newPreviewButton(const char* name, const QString& tip, const char* glyph, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1StringView(name));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setProperty("tag", 9999);
    button->setIcon(Artwork::Glyph(QString::fromLatin1(glyph)));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(28, 28);
    return button;
}

// autoFillBackground makes the black of the palette's Window colour actually paint. It serves both
// the placeholder screen and the video widget that replaces it.
void paintBlack(QWidget* screen)
{
    screen->setAutoFillBackground(true);
    QPalette black = screen->palette();
    black.setColor(QPalette::Window, Qt::black);
    screen->setPalette(black);
}

} // namespace

PreviewPanel::PreviewPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("panPreview"));
    m_video = new QWidget(this);
    m_video->setObjectName(QStringLiteral("VideoWindow1"));
    // The picture label and the message take this same size, so the three overlap exactly in one
    // cell.
    m_video->setFixedSize(233, 140);
    paintBlack(m_video);
    m_frame = new QLabel(this);
    m_frame->setObjectName(QStringLiteral("labPreviewFrame"));
    m_frame->setFixedSize(m_video->size());
    m_frame->setAlignment(Qt::AlignCenter);
    // Clicks pass through the picture label to the widget beneath it.
    m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_notPlayable = new QLabel(QStringLiteral("This file cannot be previewed."), this);
    m_notPlayable->setObjectName(QStringLiteral("labNotPlayable"));
    m_notPlayable->setFixedSize(m_video->size());
    m_notPlayable->setAlignment(Qt::AlignCenter);
    // Light on the video window's black.
    m_notPlayable->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_notPlayable->setWordWrap(true);
    m_notPlayable->hide();
    m_trackBar = new QSlider(Qt::Horizontal, this);
    m_trackBar->setObjectName(QStringLiteral("TrackBar"));
    m_trackBar->setFixedSize(227, 21);
    m_trackBar->setTickPosition(QSlider::TicksAbove);
    // The range stays 0 to 0 until the first position report sets the length.
    m_trackBar->setRange(0, 0);
    m_play = newPreviewButton("sbtnPlay", QStringLiteral("Play"), "play", this);
    m_pause = newPreviewButton("sbtnPause", QStringLiteral("Pause / Resume"), "pause", this);
    m_stop = newPreviewButton("sbtnStop", QStringLiteral("Stop"), "stop", this);
    auto* timePlate = new QLabel(this);
    timePlate->setObjectName(QStringLiteral("imgPreviewTime"));
    timePlate->setScaledContents(true);
    timePlate->setFixedSize(86, 24);
    timePlate->setPixmap(Artwork::PreviewTimeBackground(timePlate->size()));
    m_time = new QLabel(QStringLiteral("00:00:00"), this);
    m_time->setObjectName(QStringLiteral("labPreviewTime"));
    m_time->setFixedSize(timePlate->size());
    m_time->setAlignment(Qt::AlignCenter);
    // The text is translucent, so the plate under it shows through.
    m_time->setAttribute(Qt::WA_TranslucentBackground);
    m_length = new QLabel(this);
    m_length->setObjectName(QStringLiteral("labPreviewLength"));
    m_length->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont small = m_time->font();
    // A font sized in pixels reports a point size of -1, and qMax keeps the result at a valid 1
    // rather than -2.
    small.setPointSize(qMax(1, small.pointSize() - 1));
    m_length->setFont(small);
    // Under the position wherever the layout puts it.
    m_time->installEventFilter(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(13, 8, 0, 0);
    column->setSpacing(0);
    m_screenGrid = new QGridLayout;
    // The three widgets share cell (0, 0) and are drawn one above another.
    m_screenGrid->addWidget(m_video, 0, 0);
    m_screenGrid->addWidget(m_frame, 0, 0);
    m_screenGrid->addWidget(m_notPlayable, 0, 0);
    // The message is kept above the picture whatever the order in which the two were added.
    m_frame->stackUnder(m_notPlayable);
    // The empty column 1 takes the spare width, which holds the fixed-size screen at the left.
    m_screenGrid->setColumnStretch(1, 1);
    column->addLayout(m_screenGrid);
    column->addSpacing(6);
    auto* seek = new QHBoxLayout;
    seek->setContentsMargins(3, 0, 0, 0);
    seek->addWidget(m_trackBar);
    seek->addStretch(1);
    column->addLayout(seek);
    column->addSpacing(9);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(3, 0, 0, 0);
    buttons->setSpacing(4);
    buttons->addWidget(m_play);
    buttons->addWidget(m_pause);
    buttons->addWidget(m_stop);
    buttons->addSpacing(48);
    // The plate and the time text share one cell, so the text sits on the plate.
    auto* time = new QGridLayout;
    time->addWidget(timePlate, 0, 0);
    time->addWidget(m_time, 0, 0);
    buttons->addLayout(time);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
}

void PreviewPanel::attach(const TaskQueue& tasks, QTreeView* list, const QString& encoderPath)
{
    m_player = new PreviewPlayer(list, tasks, encoderPath, this);
    connect(m_play, &QToolButton::clicked, m_player, &PreviewPlayer::Play);
    connect(m_pause, &QToolButton::clicked, m_player, &PreviewPlayer::PauseResume);
    connect(m_stop, &QToolButton::clicked, m_player, &PreviewPlayer::Stop);
    connect(m_player, &PreviewPlayer::mediaPlayerMade, this, &PreviewPanel::makeVideoWindow);
    connect(m_player, &PreviewPlayer::positionReported, this, &PreviewPanel::showPosition);
    connect(m_player, &PreviewPlayer::lengthChanged, m_length, &QLabel::setText);
    connect(m_player, &PreviewPlayer::pictureChanged, this, &PreviewPanel::showPicture);
    connect(m_player, &PreviewPlayer::pictureShown, m_frame, &QWidget::setVisible);
    connect(m_player, &PreviewPlayer::notPlayableShown, m_notPlayable, &QWidget::setVisible);

    // Dragging seeks once, when the thumb is let go; a click on the groove or
    // a key moves the value without holding the thumb and seeks at once. The
    // position report changes the value with signals blocked, so it never seeks.
    connect(m_trackBar, &QSlider::sliderReleased, this, &PreviewPanel::seekToTrackBar);
    // isSliderDown is false for a click on the groove or a key press, which therefore seek at
    // once; during a drag this does nothing, and the release seeks.
    connect(m_trackBar, &QSlider::valueChanged, this, [this] {
        if (!m_trackBar->isSliderDown())
            seekToTrackBar();
    });
}

void PreviewPanel::makeVideoWindow(QMediaPlayer* graph)
{
    auto* video = new QVideoWidget(this);
    video->setFixedSize(m_video->size());
    paintBlack(video);
    // replaceWidget returns the layout item that held the old screen, and that item is deleted
    // here; the old widget itself goes on the next line.
    delete m_screenGrid->replaceWidget(m_video, video);
    // The name passes with the place; the screen goes before the video
    // widget takes its name, so that one widget bears it.
    delete m_video;
    m_video = video;
    m_video->setObjectName(QStringLiteral("VideoWindow1"));
    // The video goes under the picture label, so the picture and the message both stay above the
    // playing video.
    m_video->stackUnder(m_frame);
    m_video->show();
    graph->setVideoOutput(video);
}

void PreviewPanel::showPosition(int seconds, int length)
{
    // While the user holds the thumb, reports are dropped so that the thumb is not pulled away
    // from under the cursor.
    if (m_trackBar->isSliderDown())
        return;
    {
        const QSignalBlocker blocker(m_trackBar);
        // For example, a report of 30 seconds out of 90 puts the thumb at 30 in a range of 0 to
        // 90.
        m_trackBar->setRange(0, length);
        m_trackBar->setValue(seconds);
    }
    // TrackBarTimer reads the value just set, so the readout shows the reported position.
    TrackBarTimer();
}

void PreviewPanel::showPicture(const QPixmap& picture)
{
    if (picture.isNull())
        m_frame->clear();
    else
        m_frame->setPixmap(picture.scaled(m_frame->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void PreviewPanel::seekToTrackBar()
{
    m_player->seekTo(m_trackBar->value());
}

void PreviewPanel::TrackBarTimer()
{
    m_time->setText(SecondsToTimeText(m_trackBar->value()));
}

void PreviewPanel::stopPlaying()
{
    // Before attach there is no player, and this does nothing.
    if (m_player)
        m_player->stopPlayback();
}

bool PreviewPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_time && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        m_length->setGeometry(m_time->x(), m_time->geometry().bottom() + 1, m_time->width(), 13);
    return QFrame::eventFilter(watched, event);
}

QList<QWidget*> PreviewPanel::focusOrder() const
{
    // The screen and the labels are left out because they take no focus here.
    return {m_trackBar, m_play, m_pause, m_stop};
}
