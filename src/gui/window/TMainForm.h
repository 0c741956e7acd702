#pragma once

#include "core/conversion/BatchEngine.h"
#include "gui/widgets/ParameterGrids.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

class BatchDriver;
class BatchPanel;
class EditedProfile;
class HelpViewer;
class OutputSettingsPanel;
class Preferences;
class PreviewPanel;
class PreviewPlayer;
class ProfilePanel;
class QTimer;
class QueueKeeper;
class RemovalUndo;
class TAboutForm;
class TLogForm;
class TProcessForm;
class TSettingForm;
class TSizeForm;
class TaskAddQueue;
class TaskEditing;
class TaskListPanel;
class TaskQueue;
class WindowCommands;

// The main window: it assembles the panels (the task list, the groups, the
// preview, the settings and the batch's display), gives them the core
// objects and wires each command to the subsystem that handles it. Tests
// find the widgets by their object names or through the panels.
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
    PreviewPlayer& preview() const;
    TaskEditing& editing() const { return *Editing; }
    // Where every route that adds files ends.
    TaskAddQueue& addQueue() const { return *AddQueue; }
    const WindowCommands& commands() const { return *Commands; }
    TaskListPanel& taskListPanel() const { return *TaskList; }
    ProfilePanel& profilePanel() const { return *Groups; }
    OutputSettingsPanel& settingsPanel() const { return *Settings; }
    BatchPanel& batchPanel() const { return *Bottom; }
    PreviewPanel& previewPanel() const { return *PreviewArea; }
    // The dialogs, each made the first time it is wanted: the window shows
    // sooner without them.
    TSettingForm* settingForm();
    TSizeForm* sizeForm();
    TAboutForm* aboutForm();
    TLogForm* logForm();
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

    ParameterGrids grids() const;
    // The profile loaded, with the values the grids show and edit.
    EditedProfile& editedProfile() const;
    // SetGridValue: 0 vleOutput, 1 vleVideo, 2 vleAudio, 3 vleAdvanced; other numbers do nothing.
    void SetGridValue(int grid, const QString& key, const QString& value);
    // Enables or disables Move Up, Move Down, Remove, Clear and Start together.
    void SetListCommandsEnabled(bool enabled);

    // A later start of the program handed over its arguments (absolute
    // paths): they are added as the command line's are, and the window
    // comes forward.
    void TakeStartArguments(const QStringList& arguments);

public slots:
    // Loads the profile chosen in cmbProfile into the grids.
    void cmbProfileChange();
    void tbtnAboutClick();
    void tbtnSettingClick();
    void bbtnSettingClick();
    // Starts a batch of the tasks in the list.
    void tbtnStartClick();
    // Previews the selected task, if any (a double click, the menu's Open).
    void ltvTaskDblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildPanels();
    void FormCreate(const QString& programFilePath, const QStringList& arguments);
    void FormShow();
    void restoreQueue(const QStringList& arguments);
    void buildTaskListCommands();
    void connectBatch();
    void buildDialogs();
    void tbtnHelpClick();
    void showBatchState();

    // Values fixed at start-up.
    QString ProgramDirectory;
    QString EncoderPath;
    QString PreferencesFile;
    QString ProfileFolder;       // the shipped profiles
    QString UserProfileFolder;   // the user's own: ProfileFolder itself when portable
    QString DefaultOutputFolder; // the output folder while the preferences name none
    QString VersionText;
    QString HelpFile;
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
    WindowCommands* Commands = nullptr;

    // The panels.
    TaskListPanel* TaskList = nullptr;
    ProfilePanel* Groups = nullptr;
    PreviewPanel* PreviewArea = nullptr;
    OutputSettingsPanel* Settings = nullptr;
    BatchPanel* Bottom = nullptr;

    // Each command's subsystem.
    TaskAddQueue* AddQueue = nullptr;
    TaskEditing* Editing = nullptr;
    BatchDriver* Driver = nullptr;

    // Windows created after this one.
    TProcessForm* ProcessForm = nullptr;
    TAboutForm* AboutForm = nullptr;
    TSettingForm* SettingForm = nullptr;
    TSizeForm* SizeForm = nullptr;
    TLogForm* LogForm = nullptr;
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
