// The preview pane: which task plays, the Play / Pause / Stop transitions on
// a real clip, the seek bar's once-a-second report and the position label;
// the selected task's first picture and length, and an empty pane after Clear.
#include "ProgramDir.h"
#include "RecordingDesktop.h"
#include "TaskListRows.h"
#include "TestMedia.h"
#include "WindowFixture.h"

#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"
#include "gui/preview/PreviewPlayer.h"
#include "gui/window/PreviewPanel.h"
#include "gui/window/TMainForm.h"

#include <QAudioOutput>
#include <QLabel>
#include <QMediaPlayer>
#include <QSlider>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QVideoWidget>
#include <QtTest>

namespace {

void addTask(TMainForm& form, const QString& path)
{
    ltvItemData rec;
    rec.FileName = path;
    rec.Duration = QStringLiteral("00:00:06");
    rec.VideoSize = QStringLiteral("320x240");
    rec.Status = QStringLiteral("Ready");
    form.tasks().append(rec);
}

void ClickRow(QTreeView* list, int row)
{
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

// The preview's media player, made now if no preview has made it yet.
QMediaPlayer* graphOf(TMainForm& form)
{
    return form.preview().mediaPlayer();
}

QUrl urlOf(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void commandsBeforeAnythingIsLoadedDoNothing();
    void playChoosesTheFirstRowWhenNoneIsSelected();
    void previewTakesTheFirstSelectedRowInListOrder();
    void doubleClickWithoutSelectionDoesNothing();
    void labelShowsTheSeekBarPosition_data();
    void labelShowsTheSeekBarPosition();

    void playPauseResumeStop();
    void removingThePreviewedTaskKeepsItPlaying();
    void seekBarFollowsAndSeeks();
    void unplayableFileIsNeverLoaded();
    void playlistReachesNothing();
    void selectionShowsFirstPictureAndLength();

private:
    bool needsPlayback();

    QTemporaryDir m_media;
    QString m_clip;            // 6 s: long enough never to end inside a test
    QString m_otherClip;       // the same clip under another name
    QString m_playbackProblem; // empty when this machine can play media
};

void TestPreview::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_clip = m_media.filePath(QStringLiteral("first clip.avi"));
    m_otherClip = m_media.filePath(QStringLiteral("second.avi"));
    QVERIFY(TestMedia::MakeClip(m_clip, 6.0));
    QVERIFY(QFile::copy(m_clip, m_otherClip));

    // Headless machines may have no working media backend: find out once,
    // so that only the cases that need real playback are skipped.
    QMediaPlayer probe;
    probe.setSource(urlOf(m_clip));
    probe.play();
    if (!QTest::qWaitFor([&] { return probe.position() > 0 || probe.error() != QMediaPlayer::NoError; }, 10000))
        m_playbackProblem = QStringLiteral("the media backend never advanced the playback position");
    else if (probe.error() != QMediaPlayer::NoError)
        m_playbackProblem = QStringLiteral("the media backend cannot play a test clip: ") + probe.errorString();
    probe.stop();
}

bool TestPreview::needsPlayback()
{
    return m_playbackProblem.isEmpty();
}

#define REQUIRE_PLAYBACK()                                                                                             \
    do {                                                                                                               \
        if (!needsPlayback())                                                                                          \
            QSKIP(qPrintable(QStringLiteral("No real playback here: ") + m_playbackProblem));                          \
    } while (false)

void TestPreview::commandsBeforeAnythingIsLoadedDoNothing()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    QVERIFY(dir.installAdapter());
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();

    QVERIFY(!form.preview().audioOutput()); // no sound device is opened before the first preview
    form.preview().Play();                  // empty list
    form.preview().PauseResume();
    form.preview().Stop();
    // Nor is the media backend loaded: the video window is a black screen
    // until the player is made, and then the video widget takes its place.
    QVERIFY(!form.preview().madeMediaPlayer());
    QVERIFY(!form.findChild<QVideoWidget*>());
    QWidget* screen = ui.named<QWidget>("VideoWindow1");
    QVERIFY(screen);
    const QRect place(screen->mapTo(&form, QPoint(0, 0)), screen->size());
    QCOMPARE(graphOf(form)->objectName(), QStringLiteral("FilterGraph"));
    QCOMPARE(form.findChildren<QWidget*>(QStringLiteral("VideoWindow1")).size(), 1);
    auto* video = ui.named<QVideoWidget>("VideoWindow1");
    QVERIFY(video);
    QCOMPARE(graphOf(form)->videoOutput(), video);
    QTRY_COMPARE(QRect(video->mapTo(&form, QPoint(0, 0)), video->size()), place);
    QVERIFY(video->isVisible());
    QCOMPARE(graphOf(form)->source(), QUrl());
    QCOMPARE(graphOf(form)->playbackState(), QMediaPlayer::StoppedState);
    QCOMPARE(ui.named<QLabel>("labPreviewTime")->text(), QStringLiteral("00:00:00"));
    QVERIFY(!form.preview().positionTimer()->isActive());
    QVERIFY(!form.preview().audioOutput());
    QVERIFY(desktop.messages.isEmpty());
}

void TestPreview::playChoosesTheFirstRowWhenNoneIsSelected()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    QVERIFY(dir.installAdapter());
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    addTask(form, m_clip);
    addTask(form, m_otherClip);
    QSignalSpy clicks(ui.named<QTreeView>("ltvTask"), &QTreeView::clicked);

    form.preview().Play();

    QVERIFY(RowSelected(ui.named<QTreeView>("ltvTask"), 0));
    QVERIFY(!RowSelected(ui.named<QTreeView>("ltvTask"), 1));
    QCOMPARE(clicks.count(), 0);
    // Once the encoder has probed it.
    QTRY_COMPARE(graphOf(form)->source(), urlOf(m_clip));
    QVERIFY(form.preview().audioOutput());
    QCOMPARE(graphOf(form)->audioOutput(), form.preview().audioOutput());
}

void TestPreview::previewTakesTheFirstSelectedRowInListOrder()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    QVERIFY(dir.installAdapter());
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    addTask(form, m_media.filePath(QStringLiteral("zero.avi")));
    addTask(form, m_otherClip);
    addTask(form, m_clip);
    // Selected bottom-up: the list order decides, not the order of selection.
    SelectRow(ui.named<QTreeView>("ltvTask"), 2, true);
    SelectRow(ui.named<QTreeView>("ltvTask"), 1, true);

    form.ltvTaskDblClick();
    QTRY_COMPARE(graphOf(form)->source(), urlOf(m_otherClip));

    form.preview().Play(); // a selection exists: it is kept
    QTRY_COMPARE(graphOf(form)->source(), urlOf(m_otherClip));
    QVERIFY(!RowSelected(ui.named<QTreeView>("ltvTask"), 0));
}

void TestPreview::doubleClickWithoutSelectionDoesNothing()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    QVERIFY(dir.installAdapter());
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    addTask(form, m_clip);

    form.ltvTaskDblClick();

    QCOMPARE(graphOf(form)->source(), QUrl());
    QVERIFY(!ui.named<QTreeView>("ltvTask")->selectionModel()->hasSelection());
}

void TestPreview::labelShowsTheSeekBarPosition_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("label");
    QTest::newRow("start") << 0 << QStringLiteral("00:00:00");
    QTest::newRow("minute and seconds") << 65 << QStringLiteral("00:01:05");
    QTest::newRow("hours") << 3723 << QStringLiteral("01:02:03");
    QTest::newRow("ten hours") << 36000 << QStringLiteral("10:00:00");
}

void TestPreview::labelShowsTheSeekBarPosition()
{
    QFETCH(int, seconds);
    QFETCH(QString, label);
    RecordingDesktop desktop;
    ProgramDir dir;
    QVERIFY(dir.installAdapter());
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    ui.named<QSlider>("TrackBar")->setRange(0, 40000);
    ui.named<QSlider>("TrackBar")->setValue(seconds);

    form.previewPanel().TrackBarTimer();

    QCOMPARE(ui.named<QLabel>("labPreviewTime")->text(), label);
}

void TestPreview::playPauseResumeStop()
{
    REQUIRE_PLAYBACK();
    RecordingDesktop desktop;
    ProgramDir dir;
    QVERIFY(dir.installAdapter());
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    addTask(form, m_clip);
    QMediaPlayer* graph = graphOf(form);
    const QTimer* report = form.preview().positionTimer();

    form.preview().Play();
    QTRY_COMPARE(graph->playbackState(), QMediaPlayer::PlayingState);
    QVERIFY(report->isActive());
    QCOMPARE(report->interval(), 1000);
    // The report ticks once a second: the label shows the bar's whole seconds.
    QTRY_VERIFY_WITH_TIMEOUT(ui.named<QLabel>("labPreviewTime")->text() != QStringLiteral("00:00:00"), 5000);
    QVERIFY(ui.named<QSlider>("TrackBar")->value() >= 1);
    QCOMPARE(ui.named<QLabel>("labPreviewTime")->text(),
             QStringLiteral("00:00:0%1").arg(ui.named<QSlider>("TrackBar")->value()));

    form.preview().PauseResume();
    QTRY_COMPARE(graph->playbackState(), QMediaPlayer::PausedState);
    QVERIFY(!report->isActive());
    const qint64 pausedAt = graph->position();

    form.preview().PauseResume(); // resumes from the same place
    QTRY_COMPARE(graph->playbackState(), QMediaPlayer::PlayingState);
    QVERIFY(graph->position() >= pausedAt);
    QVERIFY(report->isActive());

    // Play while paused loads the file again and starts from its beginning.
    QTRY_VERIFY(graph->position() > pausedAt);
    form.preview().PauseResume();
    QTRY_COMPARE(graph->playbackState(), QMediaPlayer::PausedState);
    form.preview().Play();
    QTRY_COMPARE(graph->playbackState(), QMediaPlayer::PlayingState);
    QVERIFY2(graph->position() < 600, qPrintable(QString::number(graph->position())));

    form.preview().Stop();
    QTRY_COMPARE(graph->playbackState(), QMediaPlayer::StoppedState);
    QVERIFY(!report->isActive());
    QCOMPARE(graph->source(), urlOf(m_clip));                                          // the file stays loaded
    QVERIFY(ui.named<QLabel>("labPreviewTime")->text() != QStringLiteral("00:00:00")); // the last position stays shown

    form.preview().PauseResume(); // nothing to pause or resume after Stop
    QCOMPARE(graph->playbackState(), QMediaPlayer::StoppedState);
    QVERIFY(desktop.messages.isEmpty());
}

void TestPreview::removingThePreviewedTaskKeepsItPlaying()
{
    REQUIRE_PLAYBACK();
    RecordingDesktop desktop;
    ProgramDir dir;
    QVERIFY(dir.installAdapter());
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    addTask(form, m_clip);
    addTask(form, m_otherClip);
    SelectRow(ui.named<QTreeView>("ltvTask"), 1, true);
    form.ltvTaskDblClick();
    QTRY_COMPARE(graphOf(form)->playbackState(), QMediaPlayer::PlayingState);

    form.tasks().clear();
    QTRY_VERIFY(graphOf(form)->position() > 200);
    QCOMPARE(graphOf(form)->playbackState(), QMediaPlayer::PlayingState);
    QCOMPARE(graphOf(form)->source(), urlOf(m_otherClip));

    form.preview().Play(); // an empty list: Play changes nothing
    QCOMPARE(graphOf(form)->playbackState(), QMediaPlayer::PlayingState);
    QCOMPARE(graphOf(form)->source(), urlOf(m_otherClip));
}

void TestPreview::seekBarFollowsAndSeeks()
{
    REQUIRE_PLAYBACK();
    RecordingDesktop desktop;
    ProgramDir dir;
    QVERIFY(dir.installAdapter());
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    addTask(form, m_clip);
    QSlider* bar = ui.named<QSlider>("TrackBar");

    form.preview().Play();
    QTRY_COMPARE_WITH_TIMEOUT(bar->maximum(), 6, 5000); // the clip's duration in whole seconds
    form.preview().PauseResume();
    QTRY_COMPARE(graphOf(form)->playbackState(), QMediaPlayer::PausedState);

    // Held thumb: nothing seeks while dragging; letting go seeks.
    const qint64 before = graphOf(form)->position();
    bar->setSliderDown(true);
    bar->setValue(2);
    QCOMPARE(graphOf(form)->position(), before);
    bar->setSliderDown(false);
    QTRY_VERIFY(graphOf(form)->position() >= 1900);

    // A step of the thumb without holding it (a key or a click on the groove) seeks at once.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QTRY_VERIFY(graphOf(form)->position() < 1900);
}

// A file the encoder does not read as media never reaches the player: the
// pane says so, and no message interrupts the user.
void TestPreview::unplayableFileIsNeverLoaded()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    QVERIFY(dir.installAdapter());
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    const QString broken = dir.write(QStringLiteral("broken.avi"), "this is not a video");
    addTask(form, broken);
    const QLabel* notice = form.findChild<QLabel*>(QStringLiteral("labNotPlayable"));
    QVERIFY(notice);
    QVERIFY(!notice->isVisible());

    form.preview().Play();
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(graphOf(form)->source(), QUrl());
    QVERIFY(desktop.messages.isEmpty());

    // The next good file plays as usual, and the notice goes.
    if (!needsPlayback())
        return;
    addTask(form, m_clip);
    ui.named<QTreeView>("ltvTask")->clearSelection();
    SelectRow(ui.named<QTreeView>("ltvTask"), 1, true);
    form.ltvTaskDblClick();
    QVERIFY(!notice->isVisible());
    QTRY_VERIFY(graphOf(form)->position() > 0);
}

// A playlist that poses as a video names an address; previewing it must
// reach nothing. The player would follow the playlist's address, so the
// file must never be handed to it.
void TestPreview::playlistReachesNothing()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    WindowFixture w;
    QVERIFY(w.dir.installAdapter());
    const QString playlist =
        w.dir.write(QStringLiteral("phone.mp4"), QStringLiteral("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n"
                                                                "http://127.0.0.1:%1/seg.ts\n#EXT-X-ENDLIST\n")
                                                     .arg(listener.serverPort())
                                                     .toUtf8());
    w.open();
    w.addTask(playlist);
    QVERIFY(w.click(w.form->findChild<QWidget*>(QStringLiteral("sbtnPlay"))));

    const QLabel* notice = w.form->findChild<QLabel*>(QStringLiteral("labNotPlayable"));
    QVERIFY(notice);
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(graphOf(*w.form)->source(), QUrl());
    // Time for a connection that was made to arrive.
    QVERIFY(!listener.waitForNewConnection(500));
    QVERIFY(!listener.hasPendingConnections());
}

void TestPreview::selectionShowsFirstPictureAndLength()
{
    WindowFixture w;
    QVERIFY(w.dir.installAdapter());
    w.open();
    w.addTask(m_clip, QStringLiteral("00:00:06"));
    w.addTask(m_otherClip, QStringLiteral("00:01:05.6"));
    auto* picture = w.form->findChild<QLabel*>(QStringLiteral("labPreviewFrame"));
    auto* length = w.form->findChild<QLabel*>(QStringLiteral("labPreviewLength"));
    QVERIFY(picture && length);

    // A row the program selects shows its length; its picture waits for
    // the user's pick.
    auto* pictureTimer = w.form->findChild<QTimer*>(QStringLiteral("PreviewPictureTimer"));
    QVERIFY(pictureTimer);
    SelectRow(w.ui.named<QTreeView>("ltvTask"), 1);
    QCOMPARE(length->text(), QStringLiteral("/ 00:01:06"));
    QVERIFY(!pictureTimer->isActive());
    // Picked with the mouse, without Play: taken by the encoder, and the
    // player is handed nothing.
    w.ui.named<QTreeView>("ltvTask")->clearSelection();
    ClickRow(w.ui.named<QTreeView>("ltvTask"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!picture->pixmap().isNull(), 20000);
    QCOMPARE(length->text(), QStringLiteral("/ 00:01:06"));
    QVERIFY(picture->isVisible());
    QCOMPARE(graphOf(*w.form)->source(), QUrl());
    // The test pattern's first picture, not a blank one.
    const QImage image = picture->pixmap().toImage();
    QVERIFY(image.pixel(image.width() / 8, image.height() / 2) !=
            image.pixel(image.width() * 7 / 8, image.height() / 2));

    // And with the keys.
    w.ui.named<QTreeView>("ltvTask")->setFocus();
    QTest::keyClick(w.ui.named<QTreeView>("ltvTask"), Qt::Key_Up);
    QCOMPARE(length->text(), QStringLiteral("/ 00:00:06"));
    QVERIFY(pictureTimer->isActive());
    QTRY_VERIFY(!pictureTimer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!picture->pixmap().isNull(), 20000);

    QVERIFY(w.trigger(w.ui.named<QAction>("actClear")));
    QVERIFY(picture->pixmap().isNull());
    QCOMPARE(length->text(), QString());
    QCOMPARE(graphOf(*w.form)->source(), QUrl());
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
