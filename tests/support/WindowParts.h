/*
 * Looks up the main window's widgets, commands, timer and media player once, by object name and
 * type, when built from a TMainForm, and keeps pointers to them next to the window's core objects
 * taken from its accessors. Each lookup searches the window's descendants for the name and keeps
 * the first match whose chain of owners up to the window crosses no other top-level window except
 * a popup menu, so a dialog's namesake is passed over. A part no lookup finds stays null, and a
 * default-built struct has every pointer null. The lookups run only in the constructor, so parts
 * the window creates later are not seen.
 */
#pragma once

#include "core/tasks/TaskQueue.h"
#include "gui/dialogs/TAboutForm.h"
#include "gui/dialogs/TLogForm.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/dialogs/TSizeForm.h"
#include "gui/preview/PreviewPlayer.h"
#include "gui/widgets/GroupHeader.h"
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAddQueue.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVideoWidget>
#include <QWidget>

// The main window's widgets and commands, found once by their object names
// (a missing one stays null), and its core objects, under the names they
// have in the window. Tests, benchmarks and tools reach the window through
// it as a user's tools would: by name.
struct WindowParts {
    // Leaves every pointer null, for a caller that has no window yet; nothing in it may be used
    // until it is replaced by one built from a window.
    WindowParts() = default;
    // The core objects are taken straight from the window's accessors with no lookup by name; only
    // the widgets and commands below go through find.
    explicit WindowParts(const TMainForm& window)
        : Tasks(&window.tasks()), Prefs(&window.preferences()), Driver(&window.driver()), Preview(&window.preview()),
          AddQueue(&window.addQueue()), SettingForm(window.settingForm()), SizeForm(window.sizeForm()),
          AboutForm(window.aboutForm()), LogForm(window.logForm())
    {
        // Each lookup names the type as well as the name: findChildren only yields objects that
        // cast to T, so a part of that name but of another type also leaves the field null.
        panTop = find<QFrame>(window, "panTop");
        panMain = find<QFrame>(window, "panMain");
        panLeft = find<QFrame>(window, "panLeft");
        panRight = find<QFrame>(window, "panRight");
        Panel2 = find<QFrame>(window, "Panel2");
        Panel3 = find<QFrame>(window, "Panel3");
        ltvTask = find<QTreeView>(window, "ltvTask");
        panbg = find<QFrame>(window, "panbg");
        imgWelcome = find<QLabel>(window, "imgWelcome");
        labProgramName = find<QLabel>(window, "labProgramName");
        imgLogo = find<QLabel>(window, "imgLogo");
        panSmallToolbar = find<QFrame>(window, "panSmallToolbar");
        sbtnDelete = find<QToolButton>(window, "sbtnDelete");
        sbtnClear = find<QToolButton>(window, "sbtnClear");
        sbtnUp = find<QToolButton>(window, "sbtnUp");
        sbtnDown = find<QToolButton>(window, "sbtnDown");
        SpeedButton1 = find<QToolButton>(window, "SpeedButton1");
        SpeedButton2 = find<QToolButton>(window, "SpeedButton2");
        panToolbar = find<QFrame>(window, "panToolbar");
        sbtnAddFile = find<QToolButton>(window, "sbtnAddFile");
        sbtnAddDir = find<QToolButton>(window, "sbtnAddDir");
        sbtnOptions = find<QToolButton>(window, "sbtnOptions");
        panProfile = find<QFrame>(window, "panProfile");
        panPreview = find<QFrame>(window, "panPreview");
        VideoWindow1 = find<QVideoWidget>(window, "VideoWindow1");
        TrackBar = find<QSlider>(window, "TrackBar");
        sbtnPlay = find<QToolButton>(window, "sbtnPlay");
        sbtnPause = find<QToolButton>(window, "sbtnPause");
        sbtnStop = find<QToolButton>(window, "sbtnStop");
        imgPreviewTime = find<QLabel>(window, "imgPreviewTime");
        labPreviewTime = find<QLabel>(window, "labPreviewTime");
        labNotPlayable = find<QLabel>(window, "labNotPlayable");
        ScrollBox1 = find<QScrollArea>(window, "ScrollBox1");
        panOutput = find<GroupHeader>(window, "panOutput");
        btnOutput = find<QPushButton>(window, "btnOutput");
        vleOutput = find<ValueListEditor>(window, "vleOutput");
        panVideo = find<GroupHeader>(window, "panVideo");
        btnVideo = find<QPushButton>(window, "btnVideo");
        vleVideo = find<ValueListEditor>(window, "vleVideo");
        panAudio = find<GroupHeader>(window, "panAudio");
        btnAudio = find<QPushButton>(window, "btnAudio");
        vleAudio = find<ValueListEditor>(window, "vleAudio");
        panAdvanced = find<GroupHeader>(window, "panAdvanced");
        btnAdvanced = find<QPushButton>(window, "btnAdvanced");
        vleAdvanced = find<ValueListEditor>(window, "vleAdvanced");
        panBottom = find<QFrame>(window, "panBottom");
        panBottomCenter = find<QFrame>(window, "panBottomCenter");
        cmbProfile = find<QComboBox>(window, "cmbProfile");
        bbtnSetting = find<QPushButton>(window, "bbtnSetting");
        edtOutputdir = find<QLineEdit>(window, "edtOutputdir");
        bbtnBrowser = find<QPushButton>(window, "bbtnBrowser");
        bbtnOpen = find<QPushButton>(window, "bbtnOpen");
        panBottomLeft = find<QFrame>(window, "panBottomLeft");
        labConvertingFile = find<QLabel>(window, "labConvertingFile");
        labElapsed = find<QLabel>(window, "labElapsed");
        labRemaining = find<QLabel>(window, "labRemaining");
        pgbCurrent = find<QProgressBar>(window, "pgbCurrent");
        labCurProgress = find<QLabel>(window, "labCurProgress");
        pgbTotal = find<QProgressBar>(window, "pgbTotal");
        labTotalProgress = find<QLabel>(window, "labTotalProgress");
        panBottomRight = find<QFrame>(window, "panBottomRight");
        Panel1 = find<QFrame>(window, "Panel1");
        Image3 = find<QLabel>(window, "Image3");
        imgStart = find<PictureButton>(window, "imgStart");
        imgStop = find<PictureButton>(window, "imgStop");
        imgPause = find<PictureButton>(window, "imgPause");
        imgResume = find<PictureButton>(window, "imgResume");
        // A popup menu is a window of its own, but inOtherWindow passes QMenu owners over, so the
        // menu and the actions it holds still count as the main window's.
        ppmTask = find<QMenu>(window, "ppmTask");
        mnuOpen = find<QAction>(window, "mnuOpen");
        mnuShowLog = find<QAction>(window, "mnuShowLog");
        mnuAddFiles = find<QAction>(window, "mnuAddFiles");
        mnuAddDirs = find<QAction>(window, "mnuAddDirs");
        mnuRemove = find<QAction>(window, "mnuRemove");
        mnuClear = find<QAction>(window, "mnuClear");
        mnuUndo = find<QAction>(window, "mnuUndo");
        // The timer and the media player are plain QObjects rather than widgets; findChildren
        // finds them all the same, since it searches every QObject child.
        timerTime = find<QTimer>(window, "timerTime");
        FilterGraph = find<QMediaPlayer>(window, "FilterGraph");
        Toolbar1 = find<QWidget>(window, "Toolbar1");
        tbtnAddFile = find<QAction>(window, "tbtnAddFile");
        tbtnAddDir = find<QAction>(window, "tbtnAddDir");
        tbtnUp = find<QAction>(window, "tbtnUp");
        tbtnDown = find<QAction>(window, "tbtnDown");
        tbtnRemove = find<QAction>(window, "tbtnRemove");
        tbtnClear = find<QAction>(window, "tbtnClear");
        tbtnStart = find<QAction>(window, "tbtnStart");
        tbtnStop = find<QAction>(window, "tbtnStop");
        tbtnPause = find<QAction>(window, "tbtnPause");
        tbtnSetting = find<QAction>(window, "tbtnSetting");
        tbtnAbout = find<QAction>(window, "tbtnAbout");
        tbtnHelp = find<QAction>(window, "tbtnHelp");
        tbtnUndo = find<QAction>(window, "tbtnUndo");
    }

    // The names that no part of the main window bears with the type looked for.
    QStringList missing;

    // Addresses of what the window's accessors return; the struct owns none of them and deletes
    // nothing, so they are only good while the window lives.
    TaskQueue* Tasks = nullptr;
    Preferences* Prefs = nullptr;
    BatchDriver* Driver = nullptr;
    PreviewPlayer* Preview = nullptr;
    TaskAddQueue* AddQueue = nullptr;
    // Copied from the window as it hands them over, so each may be null if the window returns null
    // for it.
    TSettingForm* SettingForm = nullptr;
    TSizeForm* SizeForm = nullptr;
    TAboutForm* AboutForm = nullptr;
    TLogForm* LogForm = nullptr;

    // Found by name at construction; null when no part of the window has that name with that type.
    QFrame* panTop = nullptr;
    QFrame* panMain = nullptr;
    QFrame* panLeft = nullptr;
    QFrame* panRight = nullptr;
    QFrame* Panel2 = nullptr;
    QFrame* Panel3 = nullptr;
    QTreeView* ltvTask = nullptr;
    QFrame* panbg = nullptr;
    QLabel* imgWelcome = nullptr;
    QLabel* labProgramName = nullptr;
    QLabel* imgLogo = nullptr;
    QFrame* panSmallToolbar = nullptr;
    QToolButton* sbtnDelete = nullptr;
    QToolButton* sbtnClear = nullptr;
    QToolButton* sbtnUp = nullptr;
    QToolButton* sbtnDown = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QFrame* panToolbar = nullptr;
    QToolButton* sbtnAddFile = nullptr;
    QToolButton* sbtnAddDir = nullptr;
    QToolButton* sbtnOptions = nullptr;
    QFrame* panProfile = nullptr;
    QFrame* panPreview = nullptr;
    QVideoWidget* VideoWindow1 = nullptr;
    QSlider* TrackBar = nullptr;
    QToolButton* sbtnPlay = nullptr;
    QToolButton* sbtnPause = nullptr;
    QToolButton* sbtnStop = nullptr;
    QLabel* imgPreviewTime = nullptr;
    QLabel* labPreviewTime = nullptr;
    QLabel* labNotPlayable = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    GroupHeader* panOutput = nullptr;
    QPushButton* btnOutput = nullptr;
    ValueListEditor* vleOutput = nullptr;
    GroupHeader* panVideo = nullptr;
    QPushButton* btnVideo = nullptr;
    ValueListEditor* vleVideo = nullptr;
    GroupHeader* panAudio = nullptr;
    QPushButton* btnAudio = nullptr;
    ValueListEditor* vleAudio = nullptr;
    GroupHeader* panAdvanced = nullptr;
    QPushButton* btnAdvanced = nullptr;
    ValueListEditor* vleAdvanced = nullptr;
    QFrame* panBottom = nullptr;
    QFrame* panBottomCenter = nullptr;
    QComboBox* cmbProfile = nullptr;
    QPushButton* bbtnSetting = nullptr;
    QLineEdit* edtOutputdir = nullptr;
    QPushButton* bbtnBrowser = nullptr;
    QPushButton* bbtnOpen = nullptr;
    QFrame* panBottomLeft = nullptr;
    QLabel* labConvertingFile = nullptr;
    QLabel* labElapsed = nullptr;
    QLabel* labRemaining = nullptr;
    QProgressBar* pgbCurrent = nullptr;
    QLabel* labCurProgress = nullptr;
    QProgressBar* pgbTotal = nullptr;
    QLabel* labTotalProgress = nullptr;
    QFrame* panBottomRight = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Image3 = nullptr;
    PictureButton* imgStart = nullptr;
    PictureButton* imgStop = nullptr;
    PictureButton* imgPause = nullptr;
    PictureButton* imgResume = nullptr;
    QMenu* ppmTask = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuShowLog = nullptr;
    QAction* mnuAddFiles = nullptr;
    QAction* mnuAddDirs = nullptr;
    QAction* mnuRemove = nullptr;
    QAction* mnuClear = nullptr;
    QAction* mnuUndo = nullptr;
    QTimer* timerTime = nullptr;
    QMediaPlayer* FilterGraph = nullptr;
    QWidget* Toolbar1 = nullptr;
    QAction* tbtnAddFile = nullptr;
    QAction* tbtnAddDir = nullptr;
    QAction* tbtnUp = nullptr;
    QAction* tbtnDown = nullptr;
    QAction* tbtnRemove = nullptr;
    QAction* tbtnClear = nullptr;
    QAction* tbtnStart = nullptr;
    QAction* tbtnStop = nullptr;
    QAction* tbtnPause = nullptr;
    QAction* tbtnSetting = nullptr;
    QAction* tbtnAbout = nullptr;
    QAction* tbtnHelp = nullptr;
    QAction* tbtnUndo = nullptr;

private:
    // The dialogs are windows of their own under the main window, and some
    // of their widgets share a name with one of the main window's.
    static bool inOtherWindow(const QObject* object, const TMainForm& window)
    {
        // Walks the owners from the object's parent up to the main window; the object itself is
        // not tested, so a dialog found under its own name is not rejected for being a window.
        for (const QObject* owner = object->parent(); owner && owner != &window; owner = owner->parent()) {
            // Non-widget owners, such as a plain QObject holder, cannot be windows and are stepped
            // over.
            const auto* widget = qobject_cast<const QWidget*>(owner);
            // Any owner that is a top-level window other than a popup menu marks the object as a
            // dialog's, e.g. a btnOutput inside the settings dialog when the main window has its
            // own btnOutput.
            if (widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget))
                return true;
        }
        // The walk reached the main window without crossing another window, so the object belongs
        // to the window itself.
        return false;
    }

    // Returns the first match findChildren yields that is not in a dialog, or null when there is
    // none; with two matches of the same name in the window itself, findChildren's order decides
    // which one is returned.
    template <typename T> static T* find(const TMainForm& window, const char* name)
    {
        // findChildren searches recursively through the whole tree below the window and matches
        // the object name exactly.
        for (T* found : window.findChildren<T*>(QLatin1StringView(name))) {
            if (!inOtherWindow(found, window))
                return found;
        }
        return nullptr;
    }
};
