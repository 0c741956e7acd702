#include "gui/window/PreviewPanel.h"

#include "gui/artwork/Artwork.h"
#include "gui/preview/PreviewPlayer.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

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

} // namespace

PreviewPanel::PreviewPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("panPreview"));
    m_video = new QVideoWidget(this);
    m_video->setObjectName(QStringLiteral("VideoWindow1"));
    m_video->setFixedSize(233, 140);
    m_video->setAutoFillBackground(true);
    QPalette black = m_video->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_video->setPalette(black);
    m_frame = new QLabel(this);
    m_frame->setObjectName(QStringLiteral("labPreviewFrame"));
    m_frame->setFixedSize(m_video->size());
    m_frame->setAlignment(Qt::AlignCenter);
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
    m_time->setAttribute(Qt::WA_TranslucentBackground);
    m_length = new QLabel(this);
    m_length->setObjectName(QStringLiteral("labPreviewLength"));
    m_length->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont small = m_time->font();
    small.setPointSize(qMax(1, small.pointSize() - 1));
    m_length->setFont(small);
    // Under the position wherever the layout puts it.
    m_time->installEventFilter(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(13, 8, 0, 0);
    column->setSpacing(0);
    auto* screen = new QGridLayout;
    screen->addWidget(m_video, 0, 0);
    screen->addWidget(m_frame, 0, 0);
    screen->addWidget(m_notPlayable, 0, 0);
    m_frame->stackUnder(m_notPlayable);
    screen->setColumnStretch(1, 1);
    column->addLayout(screen);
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
    // The preview makes the sound output at its first file.
    m_graph = new QMediaPlayer(this);
    m_graph->setObjectName(QStringLiteral("FilterGraph"));
    m_graph->setVideoOutput(m_video);
    m_player = new PreviewPlayer({m_graph, m_trackBar, m_time, list, m_notPlayable, m_frame, m_length}, tasks,
                                 encoderPath, this);
    connect(m_play, &QToolButton::clicked, m_player, &PreviewPlayer::Play);
    connect(m_pause, &QToolButton::clicked, m_player, &PreviewPlayer::PauseResume);
    connect(m_stop, &QToolButton::clicked, m_player, &PreviewPlayer::Stop);
}

void PreviewPanel::stopPlaying()
{
    if (m_graph)
        m_graph->stop();
}

bool PreviewPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_time && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        m_length->setGeometry(m_time->x(), m_time->geometry().bottom() + 1, m_time->width(), 13);
    return QFrame::eventFilter(watched, event);
}

QList<QWidget*> PreviewPanel::focusOrder() const
{
    return {m_trackBar, m_play, m_pause, m_stop};
}
