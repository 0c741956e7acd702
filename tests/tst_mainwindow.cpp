// Start-up of the whole main window from a temporary program directory:
// layout, catalogue, caption, program information, About and Help.
#include "ProgramDir.h"
#include "RecordingDesktop.h"

#include "WindowLookup.h"
#include "gui/dialogs/HelpViewer.h"
#include "gui/dialogs/TAboutForm.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTreeView>
#include <QtTest>

// Each slot builds its own TMainForm over a fresh ProgramDir or a bare path, with a
// RecordingDesktop made first, and reads what the form opened or reported from that desktop's
// opened and messages lists; the class holds no state between slots.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void startsWithLayoutAndCatalogue();
    // Supplies the rows that QFETCH reads in captionFollowsVersion; QtTest runs that slot once per
    // row, named by the row's tag.
    void captionFollowsVersion_data();
    void captionFollowsVersion();
    void everyPartIsFoundByName();
    void programDirectoryOfRootProgram();
    void aboutAndHelpGoThroughTheShell();
    void helpShownByTheProgramWithoutBrowser();
    void dialogsAndPlayerWaitUntilWanted();
};

// Shows the form as a user sees it at start: fixed size, centred, its caption, the idle bottom
// panels, the profile catalogue, and which actions an empty task list allows.
void TestMainWindow::startsWithLayoutAndCatalogue()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.writeProfile(QStringLiteral("One"), {QStringLiteral("[Main]"), QStringLiteral("Type=avi")});
    dir.writeProfile(QStringLiteral("Two"), {QStringLiteral("[Main]")});
    // The backup file must stay out of the catalogue, and Two, with no Type key, must still be in
    // it: the expected list below holds exactly One and Two.
    dir.write(QStringLiteral("Profiles/Three.apf.bak"), "[Main]\r\n");

    // The form is given the program's own file; its directory, with a trailing separator, becomes
    // programDirectory and the place of wmaspi.dll.
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    // frameGeometry below depends on the window system having placed the window, so the test waits
    // for exposure first.
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.size(), QSize(812, 547));
    // In the middle of the screen, give or take the window frame.
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The distance is summed over both axes: a frame that moves the centre 25 pixels right and 15
    // down gives 40, the most allowed.
    QVERIFY2((form.frameGeometry().center() - screenCentre).manhattanLength() <= 40,
             qPrintable(QStringLiteral("window at %1,%2").arg(form.x()).arg(form.y())));
    QCOMPARE(form.programDirectory(), dir.path());
    QCOMPARE(form.encoderPath(), dir.path() + QStringLiteral("wmaspi.dll"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Framewright Batch Video Converter V3.0"));
    QCOMPARE(ui.named<QLabel>("labProgramName")->text(), QStringLiteral("Batch Video Converter"));
    QVERIFY(ui.named<QFrame>("panbg")->isVisible());
    QVERIFY(ui.named<QFrame>("panBottomCenter")->isVisible());
    // At start no conversion is running: panBottomLeft stays hidden, imgStart is shown and imgStop
    // is not.
    QVERIFY(!ui.named<QFrame>("panBottomLeft")->isVisible());
    QVERIFY(ui.named<PictureButton>("imgStart")->isVisible());
    QVERIFY(!form.findChild<QWidget*>(QStringLiteral("imgStop"))->isVisible());

    QStringList profiles;
    for (int i = 0; i < ui.named<QComboBox>("cmbProfile")->count(); ++i)
        profiles << ui.named<QComboBox>("cmbProfile")->itemText(i);
    // Sorted first, so the catalogue may list the profiles in any order.
    profiles.sort();
    QCOMPARE(profiles, (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));

    // Only existence is checked here, by findChild over the whole tree; everyPartIsFoundByName
    // also checks which window each part belongs to.
    for (const char* name : {"panTop",          "panMain",       "ltvTask",     "panbg",          "panSmallToolbar",
                             "panToolbar",      "panProfile",    "panPreview",  "VideoWindow1",   "TrackBar",
                             "sbtnPlay",        "sbtnPause",     "sbtnStop",    "labPreviewTime", "ScrollBox1",
                             "vleOutput",       "vleVideo",      "vleAudio",    "vleAdvanced",    "panBottom",
                             "panBottomCenter", "panBottomLeft", "cmbProfile",  "edtOutputdir",   "labConvertingFile",
                             "labElapsed",      "labRemaining",  "pgbCurrent",  "pgbTotal",       "imgStart",
                             "imgStop",         "Image3",        "sbtnAddFile", "sbtnAddDir",     "sbtnOptions",
                             "sbtnDelete",      "sbtnClear",     "sbtnUp",      "sbtnDown",       "SpeedButton1",
                             "SpeedButton2"})
        QVERIFY2(form.findChild<QWidget*>(QString::fromLatin1(name)), name);

    // With no tasks, every action that works on tasks is disabled, Start included, while adding
    // files and the dialogs stay available.
    for (const char* name : {"actMoveUp", "actMoveDown", "actRemove", "actClear", "actStart"})
        QVERIFY2(!form.findChild<QAction*>(QString::fromLatin1(name))->isEnabled(), name);
    for (const char* name : {"actAddFile", "actAddDir", "actSettings", "actAbout", "actHelp"})
        QVERIFY2(form.findChild<QAction*>(QString::fromLatin1(name))->isEnabled(), name);

    const QTreeView* list = ui.named<QTreeView>("ltvTask");
    // Four columns shown; the fifth and sixth, the plan and the estimate,
    // are hidden until asked for.
    QCOMPARE(list->model()->columnCount(), 6);
    // The model holds all six columns, so hiding is done by the view alone.
    QVERIFY(list->isColumnHidden(4));
    QVERIFY(list->isColumnHidden(5));
    QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Input File"));
    QCOMPARE(list->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Status"));
    QCOMPARE(ui.named<ValueListEditor>("vleOutput")->property("objectName").toString(), QStringLiteral("vleOutput"));
}

void TestMainWindow::captionFollowsVersion_data()
{
    QTest::addColumn<QByteArray>("preferences");
    QTest::addColumn<QString>("caption");
    // No Preferences.ini gives the built-in version 3.0; a Version key in [Main], with CR LF ends
    // like the profiles, replaces only the number.
    QTest::addRow("no file") << QByteArray() << QStringLiteral("Framewright Batch Video Converter V3.0");
    QTest::addRow("version key") << QByteArray("[Main]\r\nVersion=4.1\r\n")
                                 << QStringLiteral("Framewright Batch Video Converter V4.1");
}

void TestMainWindow::captionFollowsVersion()
{
    QFETCH(QByteArray, preferences);
    QFETCH(QString, caption);
    RecordingDesktop desktop;
    ProgramDir dir;
    // Only a row with bytes writes a file, so the first row tests a missing Preferences.ini rather
    // than an empty one.
    if (!preferences.isEmpty())
        dir.write(QStringLiteral("Preferences.ini"), preferences);
    TMainForm form(dir.programFile());
    QCOMPARE(form.windowTitle(), caption);
    // section with -1 takes the text after the last V, past the V of Video: for the caption ending
    // V4.1 the label must read Version 4.1.
    QCOMPARE(form.aboutForm()->labVersion->text(), QStringLiteral("Version ") + caption.section(u'V', -1));
}

// The window keeps its widgets to itself: tests, benchmarks and tools find
// each by its name, so every name must stay on a part of the main window
// itself, not only on a namesake in one of its dialogs.
void TestMainWindow::everyPartIsFoundByName()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    // Names are gathered rather than checked one by one, so a single failure lists every missing
    // part at once.
    QStringList missing;
    for (const char* name :
         {"panTop",         "panMain",        "panLeft",     "panRight",       "Panel2",          "Panel3",
          "ltvTask",        "panbg",          "imgWelcome",  "labProgramName", "imgLogo",         "panSmallToolbar",
          "sbtnDelete",     "sbtnClear",      "sbtnUp",      "sbtnDown",       "SpeedButton1",    "SpeedButton2",
          "panToolbar",     "sbtnAddFile",    "sbtnAddDir",  "sbtnOptions",    "panProfile",      "panPreview",
          "VideoWindow1",   "TrackBar",       "sbtnPlay",    "sbtnPause",      "sbtnStop",        "imgPreviewTime",
          "labPreviewTime", "labNotPlayable", "ScrollBox1",  "panOutput",      "btnOutput",       "vleOutput",
          "panVideo",       "btnVideo",       "vleVideo",    "panAudio",       "btnAudio",        "vleAudio",
          "panAdvanced",    "btnAdvanced",    "vleAdvanced", "panBottom",      "panBottomCenter", "cmbProfile",
          "bbtnSetting",    "edtOutputdir",   "bbtnBrowser", "bbtnOpen",       "panBottomLeft",   "labConvertingFile",
          "labElapsed",     "labRemaining",   "pgbCurrent",  "labCurProgress", "pgbTotal",        "labTotalProgress",
          "panBottomRight", "Panel1",         "Image3",      "imgStart",       "imgStop",         "imgPause",
          "imgResume",      "ppmTask",        "Toolbar1",    "tbtnAddFile",    "tbtnAddDir",      "tbtnUp",
          "tbtnDown",       "tbtnRemove",     "tbtnClear",   "tbtnStart",      "tbtnStop",        "tbtnSetting",
          "tbtnAbout",      "tbtnHelp"}) {
        // ui.named gives null for a name it cannot find, which is what counts as missing here.
        if (!ui.named<QWidget>(name))
            missing << QLatin1StringView(name);
    }
    for (const char* name :
         {"actAbout", "actAddDir", "actAddFile", "actClear", "actHelp", "actMoveDown", "actMoveUp", "actOpen",
          "actPause", "actRemove", "actSettings", "actShowLog", "actStart", "actStop", "actUndo"}) {
        if (!ui.named<QAction>(name))
            missing << QLatin1StringView(name);
    }
    // The preview's player is made for the first preview.
    form.preview().mediaPlayer();
    // Looked up only after the call above has made the player; dialogsAndPlayerWaitUntilWanted
    // shows there is no QMediaPlayer in the form before that.
    for (const char* name : {"timerTime", "FilterGraph"}) {
        if (!ui.named<QObject>(name))
            missing << QLatin1StringView(name);
    }
    QCOMPARE(missing, QStringList());
    // window() climbs to the top-level widget, so a part placed in one of the dialogs would
    // compare unequal to the form.
    QCOMPARE(ui.named<QComboBox>("cmbProfile")->window(), &form);
    QCOMPARE(ui.named<QLabel>("labProgramName")->window(), &form);
    QCOMPARE(ui.named<QScrollArea>("ScrollBox1")->window(), &form);
    // Undo must be reachable from the task list's pop-up menu, not only by its name.
    QVERIFY(ui.named<QMenu>("ppmTask")->actions().contains(ui.named<QAction>("actUndo")));
}

// A program file straight in the root: the directory is a single slash, and the encoder path is
// built from it with no second separator.
void TestMainWindow::programDirectoryOfRootProgram()
{
    RecordingDesktop desktop;
    TMainForm form(QStringLiteral("/framewright"));
    QCOMPARE(form.programDirectory(), QStringLiteral("/"));
    QCOMPARE(form.encoderPath(), QStringLiteral("/wmaspi.dll"));
}

void TestMainWindow::aboutAndHelpGoThroughTheShell()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    TMainForm form(dir.programFile());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    form.findChild<QAction*>(QStringLiteral("actAbout"))->trigger();
    TAboutForm* about = form.aboutForm();
    QVERIFY(about->isVisible());
    // The About dialog disables the main window while it is shown; closing it with OK enables the
    // window again.
    QVERIFY(!form.isEnabled());
    QCOMPARE(about->labProgramName->text(), QStringLiteral("Framewright Batch Video Converter"));
    QCOMPARE(about->Label7->text(), QStringLiteral("More video converting softwares"));
    QCOMPARE(about->labMore->text(), QStringLiteral("(More)"));
    // Each of the three links goes out through the desktop, giving three recorded opens; only the
    // first URL is compared, against the website label's own text.
    about->labWebsiteClick();
    about->labMoreClick();
    about->Label8Click();
    QCOMPARE(desktop.opened.size(), 3);
    QCOMPARE(desktop.opened.at(0), QUrl(about->labWebsite->text()));
    QTest::mouseClick(about->btnOK, Qt::LeftButton);
    QVERIFY(!about->isVisible());
    QVERIFY(form.isEnabled());

    form.findChild<QAction*>(QStringLiteral("actHelp"))->trigger();
    // Help opens the help file in the program directory as a local file URL, and no message box is
    // shown.
    QCOMPARE(desktop.opened.last(), QUrl::fromLocalFile(dir.path() + QStringLiteral("framewright-help.html")));
    QVERIFY(desktop.messages.isEmpty());
}

// A desktop that cannot open the help file (no web browser set up): the
// program shows it in a window of its own, pictures included, and shows
// the same window again the next time. Without a help file, nothing.
void TestMainWindow::helpShownByTheProgramWithoutBrowser()
{
    RecordingDesktop desktop;
    // With canOpen false the desktop refuses every open, as on a system with no browser set up,
    // while each attempt is still recorded in opened.
    desktop.canOpen = false;
    ProgramDir dir;
    TMainForm form(dir.programFile());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QAction* help = form.findChild<QAction*>(QStringLiteral("actHelp"));

    help->trigger();
    // With no help file yet, the desktop is tried and nothing else happens: no viewer, or only a
    // hidden one, and no message.
    QCOMPARE(desktop.opened.size(), 1);
    QVERIFY(!form.helpViewer() || !form.helpViewer()->isVisible());
    QVERIFY(desktop.messages.isEmpty());

    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("images")));
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // A 4 by 3 picture beside the help file, which the page refers to by a relative path, so its
    // shown size proves the path was resolved from the help file's folder.
    QVERIFY(picture.save(dir.path() + QStringLiteral("images/window.png")));
    dir.write(QStringLiteral("framewright-help.html"),
              "<html><body><h1>Converting videos</h1><p><img src=\"images/window.png\"></p>"
              "<p><a href=\"#keys\">Keys</a></p><h2 id=\"keys\">Keys</h2></body></html>");
    help->trigger();
    // The desktop is asked again before the viewer is used, so opened grows to two.
    QCOMPARE(desktop.opened.size(), 2);
    HelpViewer* viewer = form.helpViewer();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    // Unlike About, the help viewer leaves the main window usable.
    QVERIFY(form.isEnabled());
    QTextBrowser* browser = viewer->browser();
    QCOMPARE(browser->source(), QUrl::fromLocalFile(dir.path() + QStringLiteral("framewright-help.html")));
    QVERIFY(browser->toPlainText().startsWith(QStringLiteral("Converting videos")));
    // The image resource is looked up by the same relative URL that the page used.
    const QVariant shown =
        browser->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/window.png")));
    // Kept as the file's bytes until it is drawn, then as the picture.
    const QSize shownSize = shown.typeId() == QMetaType::QPixmap ? shown.value<QPixmap>().size()
                                                                 : QImage::fromData(shown.toByteArray()).size();
    QCOMPARE(shownSize, QSize(4, 3));
    QVERIFY(desktop.messages.isEmpty());

    viewer->close();
    QVERIFY(!viewer->isVisible());
    help->trigger();
    // A second Help after closing shows the viewer made the first time, not a new one.
    QCOMPARE(form.helpViewer(), viewer);
    QVERIFY(viewer->isVisible());
}

// What the window's first picture does not show is made when it is first
// wanted: the dialogs, and the preview's player with its video window.
void TestMainWindow::dialogsAndPlayerWaitUntilWanted()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Searches every top-level widget of the application for one with this object name.
    const auto made = [](const char* dialog) {
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1StringView(dialog))
                return true;
        }
        return false;
    };
    for (const char* dialog : {"TSettingForm", "TAboutForm", "TLogForm", "TSizeForm"})
        QVERIFY2(!made(dialog), dialog);
    // No player and no video widget exist in the form until the preview first needs them.
    QVERIFY(!form.findChild<QMediaPlayer*>());
    QVERIFY(!form.findChild<QVideoWidget*>());

    ui.named<QAction>("actAbout")->trigger();
    QVERIFY(made("TAboutForm"));
    TAboutForm* about = form.aboutForm();
    QVERIFY(about->isVisible());
    // aboutForm hands back the same dialog on a second call rather than making another.
    QCOMPARE(form.aboutForm(), about);
    about->close();
    // Making About must not make the other dialogs along with it.
    QVERIFY(!made("TSettingForm"));
}

// QTEST_MAIN makes the QApplication that the widgets need and runs each private slot in the order
// of declaration.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
