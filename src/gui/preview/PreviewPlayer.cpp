#include "gui/preview/PreviewPlayer.h"

#include "core/tasks/TaskQueue.h"
#include "core/tasks/TimeText.h"

#include <QAudioOutput>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMediaPlayer>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

PreviewPlayer::PreviewPlayer(const PreviewWidgets& widgets, const TaskQueue& tasks, const QString& encoderPath,
                             QObject* parent)
    : QObject(parent), m_widgets(widgets), m_tasks(tasks), m_probe(encoderPath)
{
    m_probe.setMaxRunning(1);
    connect(&m_probe, &ProbeService::probed, this, &PreviewPlayer::probed);
    m_positionTimer = new QTimer(this);
    m_positionTimer->setObjectName(QStringLiteral("TrackBarPositionTimer"));
    m_positionTimer->setInterval(1000);
    connect(m_positionTimer, &QTimer::timeout, this, &PreviewPlayer::reportPosition);
    connect(m_widgets.graph, &QMediaPlayer::playbackStateChanged, this, &PreviewPlayer::playbackStateChanged);

    // Dragging seeks once, when the thumb is let go; a click on the groove or
    // a key moves the value without holding the thumb and seeks at once. The
    // position report changes the value with signals blocked, so it never seeks.
    connect(m_widgets.trackBar, &QSlider::sliderReleased, this, &PreviewPlayer::seekToTrackBar);
    connect(m_widgets.trackBar, &QSlider::valueChanged, this, [this] {
        if (!m_widgets.trackBar->isSliderDown())
            seekToTrackBar();
    });
}

void PreviewPlayer::PreviewSelectedTask()
{
    const QItemSelectionModel* selection = m_widgets.list->selectionModel();
    int row = 0;
    while (row < m_tasks.count() && !selection->isRowSelected(row))
        ++row;
    if (row == m_tasks.count())
        return;
    const QString file = m_tasks.at(row).FileName;

    ensureAudioOutput();
    QMediaPlayer* graph = m_widgets.graph;
    // Dropping the previous source first makes the same file start again
    // from its beginning, also when it is the one already loaded.
    graph->stop();
    graph->setSource(QUrl());
    m_widgets.notPlayable->hide();
    m_probe.clear();
    m_probing = file;
    m_probe.enqueue(file);
}

void PreviewPlayer::probed(const QString& path, const ProbeFindings& findings)
{
    if (path != m_probing)
        return;
    m_probing.clear();
    if (TimeTextToSeconds(findings.duration) <= 0) {
        m_widgets.notPlayable->show();
        return;
    }
    QMediaPlayer* graph = m_widgets.graph;
    graph->setSource(QUrl::fromLocalFile(QDir::fromNativeSeparators(path)));
    graph->play();
}

void PreviewPlayer::Play()
{
    QTreeView* list = m_widgets.list;
    if (m_tasks.isEmpty())
        return;
    if (!list->selectionModel()->hasSelection())
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    PreviewSelectedTask();
}

void PreviewPlayer::PauseResume()
{
    QMediaPlayer* graph = m_widgets.graph;
    if (graph->playbackState() == QMediaPlayer::PlayingState)
        graph->pause();
    else if (graph->playbackState() == QMediaPlayer::PausedState)
        graph->play();
}

void PreviewPlayer::Stop()
{
    m_probe.clear();
    m_probing.clear();
    m_widgets.graph->stop();
}

void PreviewPlayer::TrackBarTimer()
{
    m_widgets.timeLabel->setText(SecondsToTimeText(m_widgets.trackBar->value()));
}

void PreviewPlayer::ensureAudioOutput()
{
    // The sound device is opened only when something is previewed, so a
    // session that never previews never touches it.
    if (m_audioOutput)
        return;
    m_audioOutput = new QAudioOutput(m_widgets.graph);
    m_audioOutput->setObjectName(QStringLiteral("AudioOutput"));
    m_widgets.graph->setAudioOutput(m_audioOutput);
    emit audioOutputMade(m_audioOutput);
}

void PreviewPlayer::playbackStateChanged()
{
    if (m_widgets.graph->playbackState() == QMediaPlayer::PlayingState)
        m_positionTimer->start();
    else
        m_positionTimer->stop();
}

void PreviewPlayer::reportPosition()
{
    QSlider* bar = m_widgets.trackBar;
    if (bar->isSliderDown())
        return;
    {
        const QSignalBlocker blocker(bar);
        bar->setRange(0, int(m_widgets.graph->duration() / 1000));
        bar->setValue(int(m_widgets.graph->position() / 1000));
    }
    TrackBarTimer();
}

void PreviewPlayer::seekToTrackBar()
{
    m_widgets.graph->setPosition(qint64(m_widgets.trackBar->value()) * 1000);
}
