#pragma once

#include "core/conversion/BatchEngine.h"
#include "gui/widgets/ParameterGrids.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMediaPlayer;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSlider;
class QTimer;
class QToolButton;
class QTreeView;
class QVideoWidget;
class ValueListEditor;
class GroupHeader;
class PictureButton;
class HelpViewer;
class TAboutForm;
class TLogForm;
class TProcessForm;
class TSettingForm;
class TSizeForm;
class BatchDriver;
class PreviewPlayer;
class TaskQueue;
class QueueKeeper;
class RemovalUndo;
class Preferences;
class TaskAddQueue;
class TaskEditing;

// The main window: it builds and names the widgets and wires each command
// straight to the subsystem that handles it. Its widgets are its own; tests
// find them by their object names. The core objects and the other windows
// are reached through the functions below.
class TMainForm final : public QWidget
{
    Q_OBJECT

public:
    // `programFilePath` is the full path of the running program; its folder
    // is the program directory. `arguments` are the command-line arguments
    // without the program name.
    explicit TMainForm(const QString& programFilePath, const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The tasks, in list order; ltvTask shows them.
    TaskQueue& tasks() const { return *Tasks; }
    // The preferences in use: the settings dialog edits them, the batch
    // reads them, closing the window saves them.
    Preferences& preferences() const { return *Prefs; }
    BatchDriver& driver() const { return *Driver; }
    PreviewPlayer& preview() const { return *Preview; }
    // Where every route that adds files ends.
    TaskAddQueue& addQueue() const { return *AddQueue; }
    TSettingForm* settingForm() const { return SettingForm; }
    TSizeForm* sizeForm() const { return SizeForm; }
    TAboutForm* aboutForm() const { return AboutForm; }
    TLogForm* logForm() const { return LogForm; }
    // The program's own help window, made the first time the desktop could
    // not open the help; nullptr until then.
    HelpViewer* helpViewer() const { return m_helpViewer; }

    // Values fixed at start-up.
    const QString& programDirectory() const { return ProgramDirectory; }
    const QString& encoderPath() const { return EncoderPath; }
    const QString& preferencesFile() const { return PreferencesFile; }
    const QString& profileFolder() const { return ProfileFolder; }
    // The filter text as the open dialog lists it ("Caption|patterns|...").
    const QString& openDialogFilter() const { return OpenDialogFilter; }

    // "." + the type of the profile last loaded into the grids, which new
    // tasks and the batch give their outputs. Loading a profile sets it.
    const QString& profileExt() const { return ProfileExt; }
    void setProfileExt(const QString& extension) { ProfileExt = extension; }

    ParameterGrids grids() const { return {vleVideo, vleAudio, vleAdvanced}; }
    // SetGridValue: 0 vleOutput, 1 vleVideo, 2 vleAudio, 3 vleAdvanced; other numbers do nothing.
    void SetGridValue(int grid, const QString& key, const QString& value);
    // Enables or disables Move Up, Move Down, Remove, Clear and Start together.
    void SetListCommandsEnabled(bool enabled);

    // A later start of the program handed over its arguments (absolute
    // paths): they are added as the command line's are, and the window
    // comes forward.
    void TakeStartArguments(const QStringList& arguments);

public slots:
    void cmbProfileChange();
    void bbtnBrowserClick();
    void bbtnOpenClick();
    void tbtnAboutClick();
    void tbtnSettingClick();
    void bbtnSettingClick();

    // Task list commands.
    void ltvTaskClick();
    void ltvTaskDblClick();
    void ppmTaskPopup(const QPoint& position);
    void vleOutputValidate(int row);

    // Conversion.
    void tbtnStartClick();
    void imgStartClick();
    void imgStopClick();

    // Preview.
    void sbtnPlayClick();
    void sbtnPauseClick();
    void sbtnStopClick();
    void TrackBarTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const QString& programFilePath, const QStringList& arguments);
    void FormShow();
    void LoadPreferences();
    void SavePreferences();
    void RefreshAllGrids();
    void tbtnHelpClick();
    void vleVideoStringsChange();
    void buildLayout();
    void buildTaskArea();
    void buildProfilePanel();
    void buildBottomPanel();
    void buildCommands();
    void buildTaskListCommands();
    void connectBatchCommands();
    void connectPreviewCommands();
    // Move Up, Move Down, Remove, Clear and Start: usable while the list
    // holds a task.
    QList<QAction*> listCommands() const;
    void buildGroup(QWidget* container, GroupHeader*& header, QPushButton*& button, ValueListEditor*& grid,
                    const QString& panelName, const QString& buttonName, const QString& gridName, const QString& title);

    // Values fixed at start-up.
    QString ProgramDirectory;
    QString EncoderPath;
    QString PreferencesFile;
    QString ProfileFolder;       // the shipped profiles
    QString UserProfileFolder;   // the user's own: ProfileFolder itself when portable
    QString DefaultOutputFolder; // the output folder while the preferences name none
    QString VersionText;
    QString HelpFile;
    QStringList InputExtensions;
    QString InputMask;
    QString OpenDialogFilter;
    QString ProfileExt;
    // What the probes found in the files added, for the batches.
    QHash<QString, ProbedInput> ProbedInputs;

    Preferences* Prefs = nullptr;
    TaskQueue* Tasks = nullptr;
    // Keeps the tasks on disk beside the preferences, so that they come
    // back at the next start.
    QueueKeeper* QueueStore = nullptr;
    // Remove and Clear go through it, so that the last of them can be undone.
    RemovalUndo* Removals = nullptr;

    // Each command's subsystem.
    TaskAddQueue* AddQueue = nullptr;
    TaskEditing* Editing = nullptr;
    BatchDriver* Driver = nullptr;
    PreviewPlayer* Preview = nullptr;

    // Windows created after this one.
    TProcessForm* ProcessForm = nullptr;
    TAboutForm* AboutForm = nullptr;
    TSettingForm* SettingForm = nullptr;
    TSizeForm* SizeForm = nullptr;
    TLogForm* LogForm = nullptr;

    // Layout regions and their controls.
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
    QToolButton* SpeedButton1 = nullptr; // About
    QToolButton* SpeedButton2 = nullptr; // Help
    QFrame* panToolbar = nullptr;
    QToolButton* sbtnAddFile = nullptr;
    QToolButton* sbtnAddDir = nullptr;
    QToolButton* sbtnOptions = nullptr; // Settings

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
    QPushButton* bbtnSetting = nullptr; // "&Detail"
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
    // Beside Stop during a batch: Pause while it runs, Resume while paused.
    PictureButton* imgPause = nullptr;
    PictureButton* imgResume = nullptr;

    // Non-visual parts.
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
    QAction* tbtnPause = nullptr; // Ctrl+P; pauses and resumes
    QAction* tbtnSetting = nullptr;
    QAction* tbtnAbout = nullptr;
    QAction* tbtnHelp = nullptr;
    QAction* tbtnUndo = nullptr; // Ctrl+Z: brings back what the last Remove or Clear took

    HelpViewer* m_helpViewer = nullptr;
    bool m_shown = false;
    // The folder and the profile are saved a moment after they change, once
    // the stored ones are in the window.
    QTimer* m_keepPreferences = nullptr;
    bool m_mainPreferencesLoaded = false;
    // Why the saved task list could not be restored; told once, when the
    // window is first shown.
    QString m_queueProblem;
    // Restored tasks named by a relative path that could not be placed.
    QStringList m_queueUnresolved;
};
