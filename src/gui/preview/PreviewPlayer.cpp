#include "gui/preview/PreviewPlayer.h"

#include "core/conversion/FirstFrame.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TimeText.h"

#include <QAudioOutput>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMediaPlayer>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

PreviewPlayer::PreviewPlayer(const PreviewWidgets& widgets, const TaskQueue& tasks, const QString& encoderPath,
                             QObject* parent)
    : QObject(parent), m_widgets(widgets), m_tasks(tasks), m_encoderPath(encoderPath), m_probe(encoderPath)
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

    // The picture and the length are the window's, placed by its layout.
    m_frame = m_widgets.frame;
    m_length = m_widgets.length;

    // The length follows every change of the selection. A picture is
    // taken for a task the user picks with the mouse or the keys, not for
    // each selection the program makes (a file just added, a task moved),
    // and a burst of picks (a held arrow key) takes one.
    m_selectionSettles = new QTimer(this);
    m_selectionSettles->setObjectName(QStringLiteral("PreviewPictureTimer"));
    m_selectionSettles->setSingleShot(true);
    m_selectionSettles->setInterval(150);
    connect(m_selectionSettles, &QTimer::timeout, this, &PreviewPlayer::showSelectedPicture);
    connect(m_widgets.list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        showSelectedLength();
        if (m_userPicking)
            m_selectionSettles->start();
    });
    m_listViewport = m_widgets.list->viewport();
    m_widgets.list->installEventFilter(this);
    m_listViewport->installEventFilter(this);
    connect(&m_tasks, &TaskQueue::modelReset, this, &PreviewPlayer::showNothing);
    connect(&m_tasks, &TaskQueue::rowsRemoved, this, [this] {
        if (m_tasks.isEmpty())
            showNothing();
    });
}

PreviewPlayer::~PreviewPlayer() = default;

bool PreviewPlayer::eventFilter(QObject* watched, QEvent* event)
{
    // What the press or the key selects is the user's pick; the mark lasts
    // until the event has been handled.
    const bool press = watched == m_listViewport && event->type() == QEvent::MouseButtonPress;
    const bool key = watched == m_widgets.list && event->type() == QEvent::KeyPress;
    if ((press || key) && !m_userPicking) {
        m_userPicking = true;
        QTimer::singleShot(0, this, [this] { m_userPicking = false; });
    }
    return QObject::eventFilter(watched, event);
}

int PreviewPlayer::firstSelectedRow() const
{
    const QItemSelectionModel* selection = m_widgets.list->selectionModel();
    for (int row = 0; row < m_tasks.count(); ++row) {
        if (selection->isRowSelected(row))
            return row;
    }
    return -1;
}

void PreviewPlayer::showSelectedLength()
{
    // With nothing selected the last task's length and picture stay.
    const int row = firstSelectedRow();
    if (row < 0)
        return;
    const double seconds = TimeTextToSeconds(m_tasks.at(row).Duration);
    m_length->setText(seconds > 0 ? QStringLiteral("/ ") + SecondsToTimeText(double(qRound64(seconds))) : QString());
}

void PreviewPlayer::showSelectedPicture()
{
    const int row = firstSelectedRow();
    if (row < 0 || m_tasks.at(row).FileName == m_frameFile)
        return;
    const ltvItemData& task = m_tasks.at(row);
    m_frameFile = task.FileName;
    m_frame->clear();
    m_widgets.notPlayable->hide();
    if (!m_frameTaker) {
        m_frameFolder = std::make_unique<QTemporaryDir>();
        m_frameTaker = new FirstFrame(m_encoderPath, m_frameFolder->path(), this);
        connect(m_frameTaker, &FirstFrame::taken, this, &PreviewPlayer::frameTaken);
    }
    m_frameTaker->request(m_frameFile);
}

void PreviewPlayer::frameTaken(const QString& input, const QString& imageFile)
{
    if (input != m_frameFile)
        return;
    const QPixmap picture(imageFile);
    if (picture.isNull()) {
        m_frame->clear();
        return;
    }
    m_frame->setPixmap(picture.scaled(m_frame->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QFile::remove(imageFile);
}

void PreviewPlayer::showNothing()
{
    // What the player has loaded is the player's: a file that plays goes
    // on playing. The picture and the length were the tasks', which are gone.
    m_selectionSettles->stop();
    if (m_frameTaker)
        m_frameTaker->cancel();
    m_frameFile.clear();
    m_frame->clear();
    m_length->clear();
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
    const QMediaPlayer::PlaybackState state = m_widgets.graph->playbackState();
    if (state == QMediaPlayer::PlayingState)
        m_positionTimer->start();
    else
        m_positionTimer->stop();
    // The video itself shows while a file is loaded in the player.
    m_frame->setVisible(state == QMediaPlayer::StoppedState);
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
