// The main window's chrome: the frames of the Start and Stop picture
// buttons under the mouse, their tags across a batch, and a look at the
// whole window for regions left unpainted.
#include "ProgramDir.h"
#include "RecordingDesktop.h"
#include "TaskListRows.h"

#include "WindowLookup.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"
#include "gui/artwork/Artwork.h"
#include "gui/artwork/Skin.h"
#include "gui/dialogs/TAboutForm.h"
#include "gui/widgets/PictureButton.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskEditing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QTreeView>
#include <QVideoWidget>
#include <QtTest>

#include <vector>

namespace {

// Reads the fake encoder script from the fixtures folder and returns an empty array when it cannot
// be opened. The test then installs an empty encoder instead of failing here.
QByteArray FakeEncoder()
{
    QFile file(QStringLiteral(FW_FIXTURES_DIR "/batch/fake_encoder.sh"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts a ready task straight into the form's queue without probing the file. The output name is
// the name without its last suffix, so "holiday at the sea.avi" gives "holiday at the sea", and
// the clip length equals the fixed duration "00:01:10".
void addTask(TMainForm& form, const QString& path)
{
    const WindowLookup ui(form);
    ltvItemData rec;
    rec.FileName = path;
    rec.Duration = QStringLiteral("00:01:10");
    rec.VideoSize = QStringLiteral("320x240");
    rec.Status = QStringLiteral("Ready");
    rec.OutputName = QFileInfo(path).completeBaseName();
    rec.ClipLength = rec.Duration;
    form.tasks().append(rec);
    // As adding a file does: the welcome panel makes way for the list.
    ui.named<QFrame>("panbg")->hide();
    // Enables the list commands as adding a file would. Without this the form would stay in its
    // empty-list state even though a task is queued.
    form.SetListCommandsEnabled(true);
}

// The frame a picture button shows, compared by its pixels.
bool shows(const PictureButton* button, const QPixmap& frame)
{
    // Both sides are turned into images so that the pixel data is compared, not the pixmap
    // objects.
    return button->pixmap().toImage() == frame.toImage();
}

// A point inside the hover reset area of the bottom panel, outside the pictures.
QPoint bottomPanelMargin(const TMainForm& form)
{
    const WindowLookup ui(form);
    // Two pixels in from the left edge and halfway down keeps the point inside the panel, clear of
    // the pictures placed to its right.
    return QPoint(2, ui.named<QFrame>("panBottomRight")->height() / 2);
}

// Flat colours that mean "nothing was painted here": the window colour of
// the plain styles and black.
QList<QRgb> bareColours()
{
    // Black is always in the list. Each plain style adds its window colour only when the platform
    // provides it, since QStyleFactory::create returns null for an unknown style.
    QList<QRgb> colours{qRgb(0, 0, 0)};
    for (const QString& name : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        if (QStyle* style = QStyleFactory::create(name)) {
            colours << style->standardPalette().color(QPalette::Window).rgb();
            // The style created by the factory is owned by the caller, so it is deleted once its
            // palette colour has been read.
            delete style;
        }
    }
    // The application palette's window colour is taken at call time. Calling this after the skin
    // is applied would capture the skin's colour instead.
    colours << QPalette().color(QPalette::Window).rgb();
    return colours;
}

// The first block of side × side pixels that is all one bare colour outside
// `allowed`, or an empty rectangle.
QRect bareBlock(const QImage& shot, const QList<QRgb>& bare, const QRect& allowed, int side)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    for (const QRgb colour : bare) {
        // Sums over the pixels of this colour, so each block is checked in constant time.
        std::vector<int> sum(size_t((w + 1) * (h + 1)), 0);
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                // The alpha byte is masked off on both sides, so only the red, green and blue
                // values decide a match.
                const int hit = (line[x] & 0xffffff) == (colour & 0xffffff) && !allowed.contains(x, y) ? 1 : 0;
                sum[size_t((y + 1) * (w + 1) + x + 1)] = hit + sum[size_t(y * (w + 1) + x + 1)] +
                                                         sum[size_t((y + 1) * (w + 1) + x)] -
                                                         sum[size_t(y * (w + 1) + x)];
            }
        }
        for (int y = 0; y + side <= h; ++y) {
            for (int x = 0; x + side <= w; ++x) {
                // Inclusion–exclusion over the table: bottom-right minus top-right minus
                // bottom-left plus top-left gives the count inside the block.
                const int count = sum[size_t((y + side) * (w + 1) + x + side)] - sum[size_t(y * (w + 1) + x + side)] -
                                  sum[size_t((y + side) * (w + 1) + x)] + sum[size_t(y * (w + 1) + x)];
                if (count == side * side)
                    return QRect(x, y, side, side);
            }
        }
    }
    return {};
}

// Returns true when every pixel equals the top-left one, meaning nothing was drawn in the area.
bool isFlat(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (pixels.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

// Visible buttons and one-line labels too narrow for their text (and glyph).
QStringList clippedTexts(const QWidget* window)
{
    QStringList clipped;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(window) && !button->text().isEmpty() && button->width() < button->sizeHint().width())
            clipped << QStringLiteral("%1 \"%2\" (%3 < %4)")
                           .arg(button->objectName(), button->text())
                           .arg(button->width())
                           .arg(button->sizeHint().width());
    }
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisibleTo(window) && !label->text().isEmpty() && !label->wordWrap() &&
            label->width() < label->sizeHint().width())
            clipped << QStringLiteral("%1 \"%2\" (%3 < %4)")
                           .arg(label->objectName(), label->text())
                           .arg(label->width())
                           .arg(label->sizeHint().width());
    }
    return clipped;
}

} // namespace

// Each test builds its own recording desktop, program folder and main form, so no window state
// carries over between tests. Only the bare colours and the skin are shared.
class TestChrome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void frameTable_data();
    void frameTable();
    void hiddenPictureKeepsItsTag();
    void tagsSurviveTheBatchSwap();
    void stopPictureStopsTheBatch();
    void windowsArePaintedEverywhere();

private:
    QList<QRgb> m_bare;
};

void TestChrome::initTestCase()
{
    // The colours of the plain styles, before the skin replaces the palette.
    m_bare = bareColours();
    // The skin is applied once, for every test that follows.
    ApplySkin(*qApp);
}

void TestChrome::frameTable_data()
{
    // Events: "enter"/"move" over imgStart, "press"/"release" (left) and
    // "rpress"/"rrelease" (right) on it, "panel" and "image3" for moves
    // over the hover reset areas. After each event, the frame shown.
    QTest::addColumn<QStringList>("events");
    // Frame numbers are the button's tag: 0 normal, 1 hover, 2 pressed, as the rows show.
    QTest::addColumn<QList<int>>("frames");
    QTest::newRow("hover, press, release, leave")
        << QStringList{"enter", "press", "release", "panel"} << QList<int>{1, 2, 1, 0};
    QTest::newRow("reset area while normal") << QStringList{"panel", "image3"} << QList<int>{0, 0};
    QTest::newRow("moving on over the picture") << QStringList{"enter", "move", "move"} << QList<int>{1, 1, 1};
    QTest::newRow("Image3 resets too") << QStringList{"enter", "image3"} << QList<int>{1, 0};
    QTest::newRow("pressed stays pressed while moving")
        << QStringList{"enter", "press", "move", "release"} << QList<int>{1, 2, 2, 1};
    QTest::newRow("any button presses") << QStringList{"enter", "rpress", "rrelease", "panel"}
                                        << QList<int>{1, 2, 1, 0};
    QTest::newRow("press without hover first") << QStringList{"press", "release"} << QList<int>{2, 1};
    // Once a reset area has been crossed, the release no longer restores hover; the picture stays
    // at frame 0.
    QTest::newRow("reset while pressed") << QStringList{"press", "panel", "release"} << QList<int>{2, 0, 0};
}

void TestChrome::frameTable()
{
    QFETCH(QStringList, events);
    QFETCH(QList<int>, frames);
    RecordingDesktop desktop;
    ProgramDir dir;
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    PictureButton* start = ui.named<PictureButton>("imgStart");
    // Every event is aimed at the centre of the Start picture, except moves, which are shifted
    // away from it.
    const QPoint centre = start->rect().center();

    // Start from outside the panel so the first move is a real arrival.
    QTest::mouseMove(ui.named<QFrame>("panTop"), QPoint(5, 5));
    for (int i = 0; i < events.size(); ++i) {
        const QString& event = events.at(i);
        if (event == QLatin1String("enter"))
            QTest::mouseMove(start, centre);
        else if (event == QLatin1String("move"))
            QTest::mouseMove(start, centre + QPoint(i + 1, 1));
        else if (event == QLatin1String("press"))
            QTest::mousePress(start, Qt::LeftButton, {}, centre);
        else if (event == QLatin1String("release"))
            QTest::mouseRelease(start, Qt::LeftButton, {}, centre);
        else if (event == QLatin1String("rpress"))
            QTest::mousePress(start, Qt::RightButton, {}, centre);
        else if (event == QLatin1String("rrelease"))
            QTest::mouseRelease(start, Qt::RightButton, {}, centre);
        else if (event == QLatin1String("panel"))
            QTest::mouseMove(ui.named<QFrame>("panBottomRight"), bottomPanelMargin(form));
        else if (event == QLatin1String("image3"))
            QTest::mouseMove(ui.named<QLabel>("Image3"), QPoint(4, 4));
        // After each event both the tag and the pixels are checked. The shown frame must be the
        // Start artwork for that tag, not just a matching number.
        QVERIFY2(start->tag() == frames.at(i),
                 qPrintable(QStringLiteral("after %1 (#%2): tag %3").arg(event).arg(i).arg(start->tag())));
        QVERIFY2(shows(start, Artwork::StartFrame(frames.at(i))), qPrintable(event));
    }
    // With an empty task list the picture starts nothing.
    QVERIFY(!form.driver().IsBusy());
    QVERIFY(start->isVisible());
    QVERIFY(!ui.named<PictureButton>("imgStop")->isVisible());
    // None of the event sequences may raise a message on the recording desktop.
    QVERIFY(desktop.messages.isEmpty());
}

// Checks that crossing both hover reset areas leaves the hidden Stop picture's tag and frame
// alone.
void TestChrome::hiddenPictureKeepsItsTag()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Stop is hidden while no batch runs (as frameTable asserts), so this frame is set on an
    // invisible picture.
    ui.named<PictureButton>("imgStop")->ShowFrame(1);

    QTest::mouseMove(ui.named<QLabel>("Image3"), QPoint(4, 4));
    QTest::mouseMove(ui.named<QFrame>("panBottomRight"), bottomPanelMargin(form));

    QCOMPARE(ui.named<PictureButton>("imgStop")->tag(), 1);
    QVERIFY(shows(ui.named<PictureButton>("imgStop"), Artwork::StopFrame(1)));
}

void TestChrome::tagsSurviveTheBatchSwap()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    // The fake encoder and an existing output folder let a real batch run to the end inside the
    // test's program folder.
    dir.installFakeEncoder(FakeEncoder());
    QDir().mkpath(dir.path() + QStringLiteral("out"));
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ui.named<QLineEdit>("edtOutputdir")->setText(dir.path() + QStringLiteral("out/"));
    addTask(form, dir.path() + QStringLiteral("clip.avi"));
    const QPoint centre = ui.named<PictureButton>("imgStart")->rect().center();

    // Hovering first gives Start tag 1 before the click hides it, which is the tag expected back
    // after the batch.
    QTest::mouseMove(ui.named<PictureButton>("imgStart"), centre);
    QTest::mouseClick(ui.named<PictureButton>("imgStart"), Qt::LeftButton, {}, centre);
    QVERIFY(form.driver().IsBusy());
    QVERIFY(ui.named<PictureButton>("imgStop")->isVisible());
    QVERIFY(!ui.named<PictureButton>("imgStart")->isVisible());

    QTRY_VERIFY(!form.driver().IsBusy());
    // Column 3 of the task list holds the status text.
    QCOMPARE(CellText(ui.named<QTreeView>("ltvTask"), 0, 3), QStringLiteral("Complete"));
    // Shown again with the hover frame it had when the batch hid it ...
    QVERIFY(ui.named<PictureButton>("imgStart")->isVisible());
    QCOMPARE(ui.named<PictureButton>("imgStart")->tag(), 1);
    QVERIFY(shows(ui.named<PictureButton>("imgStart"), Artwork::StartFrame(1)));
    // ... until the mouse passes over a hover reset area.
    QTest::mouseMove(ui.named<QFrame>("panBottomRight"), bottomPanelMargin(form));
    QCOMPARE(ui.named<PictureButton>("imgStart")->tag(), 0);
    QVERIFY(shows(ui.named<PictureButton>("imgStart"), Artwork::StartFrame(0)));
}

// Checks that clicking Stop while a task converts swaps the pictures at once, while the batch
// itself ends only after its encoder.
void TestChrome::stopPictureStopsTheBatch()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.installFakeEncoder(FakeEncoder());
    QDir().mkpath(dir.path() + QStringLiteral("out"));
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ui.named<QLineEdit>("edtOutputdir")->setText(dir.path() + QStringLiteral("out/"));
    addTask(form, dir.path() + QStringLiteral("slow clip.avi"));

    QTest::mouseClick(ui.named<PictureButton>("imgStart"), Qt::LeftButton);
    QVERIFY(ui.named<PictureButton>("imgStop")->isVisible());
    // The task's input is probed before it runs; Stop is pressed once it runs.
    QTRY_COMPARE(CellText(ui.named<QTreeView>("ltvTask"), 0, 3), QStringLiteral("Converting"));
    const QPoint centre = ui.named<PictureButton>("imgStop")->rect().center();
    QTest::mouseMove(ui.named<PictureButton>("imgStop"), centre);
    QTest::mouseClick(ui.named<PictureButton>("imgStop"), Qt::LeftButton, {}, centre);

    // The pictures swap back at once; the batch ends when its encoder has.
    QVERIFY(!ui.named<PictureButton>("imgStop")->isVisible());
    QVERIFY(ui.named<PictureButton>("imgStart")->isVisible());
    // The hidden Stop picture keeps the hover tag it had when clicked.
    QCOMPARE(ui.named<PictureButton>("imgStop")->tag(), 1);
    QTRY_VERIFY(!form.driver().IsBusy());
    // A stopped task ends with the status "Stop", not "Complete".
    QCOMPARE(CellText(ui.named<QTreeView>("ltvTask"), 0, 3), QStringLiteral("Stop"));
    QVERIFY(ui.named<PictureButton>("imgStart")->isVisible());
}

// Takes screenshots of four states in turn: the welcome panel, a queued list, a running batch and
// the About window. Each is checked for bare blocks, flat pictures and clipped text.
void TestChrome::windowsArePaintedEverywhere()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.copyShippedProfiles();
    dir.installFakeEncoder(FakeEncoder());
    QDir().mkpath(dir.path() + QStringLiteral("out"));
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ui.named<QLineEdit>("edtOutputdir")->setText(dir.path() + QStringLiteral("out/"));

    // The screenshots go to a fixed folder under the temporary directory. mkpath also succeeds
    // when the folder already exists.
    const QString shots = QDir::temp().filePath(QStringLiteral("tst_chrome"));
    QVERIFY(QDir().mkpath(shots));
    qInfo().noquote() << "Screenshots in" << QDir::toNativeSeparators(shots);
    QList<const QWidget*> pictures;
    pictures << ui.named<QLabel>("imgWelcome") << ui.named<QLabel>("imgLogo") << ui.named<QLabel>("Image3")
             << ui.named<PictureButton>("imgStart") << ui.named<PictureButton>("imgStop")
             << ui.named<QLabel>("imgPreviewTime") << ui.named<QToolButton>("sbtnPlay")
             << ui.named<QToolButton>("sbtnPause") << ui.named<QToolButton>("sbtnStop");

    // Saves a picture of the window and checks it: no block of bare colour
    // outside the video, every picture and glyph drawn, no text cut off.
    const auto check = [&](const QString& name, QWidget* window) {
        const QImage image = window->grab().toImage();
        const QString path = QDir(shots).filePath(name);
        QVERIFY(image.save(path));
        QRect video;
        // Only the main form contains the video widget. Its area is excluded because it can stay a
        // single flat colour with no video loaded.
        if (window == &form)
            video = QRect(ui.named<QWidget>("VideoWindow1")->mapTo(&form, QPoint(0, 0)),
                          ui.named<QWidget>("VideoWindow1")->size());
        // Blocks smaller than 40 × 40 pixels of bare colour are tolerated.
        const QRect bare = bareBlock(image, m_bare, video, 40);
        QVERIFY2(bare.isNull(),
                 qPrintable(QStringLiteral("%1: unpainted block at %2,%3").arg(path).arg(bare.x()).arg(bare.y())));
        for (const QWidget* picture : pictures) {
            // Pictures on another window, or hidden in this state, are skipped, so each screenshot
            // only checks what it shows.
            if (picture->window() != window || !picture->isVisibleTo(window))
                continue;
            const QRect area(picture->mapTo(window, QPoint(0, 0)), picture->size());
            QVERIFY2(!isFlat(image.copy(area)), qPrintable(name + QStringLiteral(": ") + picture->objectName()));
        }
        const QStringList clipped = clippedTexts(window);
        QVERIFY2(clipped.isEmpty(), qPrintable(name + QStringLiteral(": ") + clipped.join(QStringLiteral(", "))));
    };

    check(QStringLiteral("main-welcome.png"), &form);
    // A failed QVERIFY only returns from the lambda, so the test checks for failure itself and
    // stops before the next state.
    if (QTest::currentTestFailed())
        return;

    addTask(form, dir.path() + QStringLiteral("holiday at the sea.avi"));
    addTask(form, dir.path() + QStringLiteral("birthday.mpg"));
    // Selecting the first row and showing it in the output grid fills the panels that the queued
    // screenshot must show painted.
    SelectRow(ui.named<QTreeView>("ltvTask"), 0, true);
    form.editing().ShowTaskInOutputGrid();
    QVERIFY(!ui.named<QTreeView>("ltvTask")->horizontalScrollBar()->isVisible()); // the columns fit the list
    check(QStringLiteral("main-queued.png"), &form);
    if (QTest::currentTestFailed())
        return;

    // A batch that runs until it is stopped shows the progress panel and Stop.
    addTask(form, dir.path() + QStringLiteral("slow conversion.avi"));
    QTest::mouseClick(ui.named<PictureButton>("imgStart"), Qt::LeftButton);
    // Waits until the progress bar has moved, so the busy screenshot shows the progress panel with
    // real content.
    QTRY_VERIFY(ui.named<QProgressBar>("pgbCurrent")->value() > 0);
    check(QStringLiteral("main-busy.png"), &form);
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(ui.named<PictureButton>("imgStop"), Qt::LeftButton);
    // The batch is stopped and allowed to finish before the About window is shown, so no encoder
    // outlives the test.
    QTRY_VERIFY(!form.driver().IsBusy());

    form.aboutForm()->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.aboutForm()));
    check(QStringLiteral("about.png"), form.aboutForm());
    if (QTest::currentTestFailed())
        return;
    form.aboutForm()->close();
}

QTEST_MAIN(TestChrome)
#include "tst_chrome.moc"
