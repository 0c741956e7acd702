#include "gui/preview/PreviewPlayer.h"

#include "core/conversion/FirstFrame.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TimeText.h"

#include <QAbstractItemView>
#include <QAudioOutput>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QMediaPlayer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

PreviewPlayer::PreviewPlayer(QAbstractItemView* list, const TaskQueue& tasks, const QString& encoderPath,
                             QObject* parent)
    : QObject(parent), m_list(list), m_tasks(tasks), m_encoderPath(encoderPath), m_probe(encoderPath)
{
    m_probe.setMaxRunning(1);
    connect(&m_probe, &ProbeService::probed, this, &PreviewPlayer::probed);
    m_positionTimer = new QTimer(this);
    m_positionTimer->setObjectName(QStringLiteral("TrackBarPositionTimer"));
    m_positionTimer->setInterval(1000);
    connect(m_positionTimer, &QTimer::timeout, this, &PreviewPlayer::reportPosition);

    // The length follows every change of the selection. A picture is
    // taken for a task the user picks with the mouse or the keys, not for
    // each selection the program makes (a file just added, a task moved),
    // and a burst of picks (a held arrow key) takes one.
    m_selectionSettles = new QTimer(this);
    m_selectionSettles->setObjectName(QStringLiteral("PreviewPictureTimer"));
    m_selectionSettles->setSingleShot(true);
    m_selectionSettles->setInterval(150);
    connect(m_selectionSettles, &QTimer::timeout, this, &PreviewPlayer::showSelectedPicture);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        showSelectedLength();
        if (m_userPicking)
            m_selectionSettles->start();
    });
    m_listViewport = m_list->viewport();
    m_list->installEventFilter(this);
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
    const bool key = watched == m_list && event->type() == QEvent::KeyPress;
    if ((press || key) && !m_userPicking) {
        m_userPicking = true;
        QTimer::singleShot(0, this, [this] { m_userPicking = false; });
    }
    return QObject::eventFilter(watched, event);
}

int PreviewPlayer::firstSelectedRow() const
{
    const QItemSelectionModel* selection = m_list->selectionModel();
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
    emit lengthChanged(seconds > 0 ? QStringLiteral("/ ") + SecondsToTimeText(double(qRound64(seconds))) : QString());
}

void PreviewPlayer::showSelectedPicture()
{
    const int row = firstSelectedRow();
    if (row < 0 || m_tasks.at(row).FileName == m_frameFile)
        return;
    const ltvItemData& task = m_tasks.at(row);
    m_frameFile = task.FileName;
    emit pictureChanged(QPixmap());
    emit notPlayableShown(false);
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
    emit pictureChanged(picture);
    if (!picture.isNull())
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
    emit pictureChanged(QPixmap());
    emit lengthChanged(QString());
}

void PreviewPlayer::PreviewSelectedTask()
{
    const QItemSelectionModel* selection = m_list->selectionModel();
    int row = 0;
    while (row < m_tasks.count() && !selection->isRowSelected(row))
        ++row;
    if (row == m_tasks.count())
        return;
    const QString file = m_tasks.at(row).FileName;

    ensureMediaPlayer();
    ensureAudioOutput();
    // Dropping the previous source first makes the same file start again
    // from its beginning, also when it is the one already loaded.
    m_graph->stop();
    m_graph->setSource(QUrl());
    emit notPlayableShown(false);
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
        emit notPlayableShown(true);
        return;
    }
    m_graph->setSource(QUrl::fromLocalFile(QDir::fromNativeSeparators(path)));
    m_graph->play();
}

void PreviewPlayer::Play()
{
    QAbstractItemView* list = m_list;
    if (m_tasks.isEmpty())
        return;
    if (!list->selectionModel()->hasSelection())
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    PreviewSelectedTask();
}

void PreviewPlayer::PauseResume()
{
    // Nothing was ever loaded before the player is made.
    if (!m_graph)
        return;
    if (m_graph->playbackState() == QMediaPlayer::PlayingState)
        m_graph->pause();
    else if (m_graph->playbackState() == QMediaPlayer::PausedState)
        m_graph->play();
}

void PreviewPlayer::Stop()
{
    m_probe.clear();
    m_probing.clear();
    stopPlayback();
}

void PreviewPlayer::stopPlayback()
{
    if (m_graph)
        m_graph->stop();
}

void PreviewPlayer::seekTo(int seconds)
{
    if (m_graph)
        m_graph->setPosition(qint64(seconds) * 1000);
}

QMediaPlayer* PreviewPlayer::mediaPlayer()
{
    ensureMediaPlayer();
    return m_graph;
}

void PreviewPlayer::ensureMediaPlayer()
{
    // Making the player loads the media backend, which takes longer than
    // the whole window takes to show.
    if (m_graph)
        return;
    m_graph = new QMediaPlayer(this);
    m_graph->setObjectName(QStringLiteral("FilterGraph"));
    connect(m_graph, &QMediaPlayer::playbackStateChanged, this, &PreviewPlayer::playbackStateChanged);
    emit mediaPlayerMade(m_graph);
}

void PreviewPlayer::ensureAudioOutput()
{
    // The sound device is opened only when something is previewed, so a
    // session that never previews never touches it.
    if (m_audioOutput)
        return;
    m_audioOutput = new QAudioOutput(m_graph);
    m_audioOutput->setObjectName(QStringLiteral("AudioOutput"));
    m_graph->setAudioOutput(m_audioOutput);
    emit audioOutputMade(m_audioOutput);
}

void PreviewPlayer::playbackStateChanged()
{
    const QMediaPlayer::PlaybackState state = m_graph->playbackState();
    if (state == QMediaPlayer::PlayingState)
        m_positionTimer->start();
    else
        m_positionTimer->stop();
    // The video itself shows while a file is loaded in the player.
    emit pictureShown(state == QMediaPlayer::StoppedState);
}

void PreviewPlayer::reportPosition()
{
    emit positionReported(int(m_graph->position() / 1000), int(m_graph->duration() / 1000));
}
