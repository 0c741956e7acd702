/*
 * Builds the main window and wires its parts in a fixed order. First come the preferences, the
 * queue, removal undo, the commands and the panels. FormCreate then finds the paths, the encoder
 * and the profiles, and restores the saved queue and the command line's files. After that come the
 * batch driver, the preview and the dialogs, which need what FormCreate found. The first show
 * loads the window preferences and reports any queue problems once. Closing lets the batch go,
 * saves the queue and the preferences, then closes every top-level window.
 */
#include "gui/window/TMainForm.h"

#include "core/platform/AppPaths.h"
#include "core/product/ProgramInfo.h"
#include "core/profiles/EditedProfile.h"
#include "core/profiles/ProfileCatalogue.h"
#include "core/profiles/ProfileError.h"
#include "core/storage/Preferences.h"
#include "core/storage/TNewInifile.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/QueueFile.h"
#include "core/tasks/QueueKeeper.h"
#include "core/tasks/RemovalUndo.h"
#include "core/tasks/TaskQueue.h"
#include "gui/dialogs/HelpViewer.h"
#include "gui/dialogs/ProfileReport.h"
#include "gui/dialogs/TAboutForm.h"
#include "gui/dialogs/TLogForm.h"
#include "gui/dialogs/TProcessForm.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/dialogs/TSizeForm.h"
#include "gui/platform/Desktop.h"
#include "gui/preview/PreviewPlayer.h"
#include "gui/widgets/TaskListBinding.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/BatchPanel.h"
#include "gui/window/CustomVideoSize.h"
#include "gui/window/EstimateDisplay.h"
#include "gui/window/OutputSettingsPanel.h"
#include "gui/window/PanelLayout.h"
#include "gui/window/PreviewPanel.h"
#include "gui/window/ProfilePanel.h"
#include "gui/window/ProgramInformation.h"
#include "gui/window/TaskAddQueue.h"
#include "gui/window/TaskAdding.h"
#include "gui/window/TaskEditing.h"
#include "gui/window/TaskListPanel.h"
#include "gui/window/WindowCommands.h"
#include "gui/window/WindowPreferences.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Tab goes through the controls in this order, Shift+Tab back, and from the
// last round to the first.
void chainFocus(const QList<QWidget*>& controls)
{
    // Each neighbouring pair is linked. A list of zero or one control links nothing.
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

// The hidden tool bar: a button for each command, which shows its action.
void buildToolbar(QWidget* window, const WindowCommands& commands)
{
    // Hidden, so it is never shown. Its buttons carry the actions under the named objects.
    auto* toolbar = new QWidget(window);
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    toolbar->hide();
    const std::pair<const char*, QAction*> buttons[] = {
        {"tbtnAddFile", commands.addFile},  {"tbtnAddDir", commands.addDir}, {"tbtnUp", commands.moveUp},
        {"tbtnDown", commands.moveDown},    {"tbtnRemove", commands.remove}, {"tbtnClear", commands.clear},
        {"tbtnStart", commands.start},      {"tbtnStop", commands.stop},     {"tbtnPause", commands.pause},
        {"tbtnSetting", commands.settings}, {"tbtnAbout", commands.about},   {"tbtnHelp", commands.help},
        {"tbtnUndo", commands.undo}};
    for (const auto& [name, command] : buttons) {
        auto* button = new QToolButton(toolbar);
        // The names are ASCII literals from the table, which is what the Latin-1 view reads them
        // as.
        button->setObjectName(QLatin1StringView(name));
        button->setDefaultAction(command);
    }
}

} // namespace

TMainForm::TMainForm(const QString& programFilePath, const QStringList& arguments, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // The window may grow; the task list and the groups take the room.
    setMinimumSize(812, 547);
    // The minimum and the first size are the same, so the window opens at its smallest.
    resize(812, 547);
    // Opens in the middle of the screen it starts on.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QFont font = this->font();
    // Set on the window, so child widgets without a font of their own inherit 8 points.
    font.setPointSize(8);
    setFont(font);

    Prefs = new Preferences(this);
    Tasks = new TaskQueue(this);
    // Needs Tasks. buildPanels below needs Commands.
    Removals = new RemovalUndo(*Tasks, this);
    Commands = new WindowCommands(this);
    buildPanels();
    // The list is bound to the queue before FormCreate fills it with the saved tasks.
    TaskList->showTasks(*Tasks);
    FormCreate(programFilePath, arguments);
    // The welcome picture is the largest of the first paint; a worker draws
    // it while the window is finished when no task hides it.
    TaskList->drawWelcomeAhead();
    // After FormCreate, which finds the encoder and the profiles.
    connectBatch();
    // After FormCreate, which finds the encoder that checks each file before
    // the preview plays it.
    PreviewArea->attach(*Tasks, TaskList->list(), EncoderPath);
    connect(Commands->open, &QAction::triggered, this, &TMainForm::ltvTaskDblClick);
    connect(TaskList->list(), &QTreeView::doubleClicked, this, &TMainForm::ltvTaskDblClick);
    buildDialogs();
    // The folder and the profile in use are the window's, kept in the
    // preferences as they change.
    m_keepPreferences =
        FollowMainPreferences(this, *Prefs, {PreferencesFile, DefaultOutputFolder}, *Settings, m_mainPreferencesLoaded);
}

TMainForm::~TMainForm()
{
    // The dialogs are top-level windows of their own (so that disabling this
    // window leaves them usable); they go with it.
    delete LogForm;
    // Forms never opened may still be null, and deleting a null pointer does nothing.
    delete SizeForm;
    delete SettingForm;
    delete AboutForm;
    delete ProcessForm;
}

void TMainForm::buildPanels()
{
    TaskList = new TaskListPanel(*Commands, this);
    auto* profileColumn = NewPanel(QStringLiteral("panProfile"), this);
    // The profile column is fixed in size, so the grid's stretch on column 0 gives all extra width
    // to the task list.
    profileColumn->setFixedWidth(260);
    PreviewArea = new PreviewPanel(profileColumn);
    PreviewArea->setFixedHeight(225);
    Groups = new ProfilePanel(profileColumn);
    Groups->setFixedWidth(237);
    auto* column = new QVBoxLayout(profileColumn);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(13);
    column->addWidget(PreviewArea);
    // Stretch 1 gives the groups the column's height left under the preview.
    column->addWidget(Groups, 1, Qt::AlignLeft);
    Bottom = new BatchPanel(
        *Commands, [this](QWidget* panel) { return Settings = new OutputSettingsPanel(panel); }, this);
    Bottom->setFixedHeight(90);
    buildToolbar(this, *Commands);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // A 15-pixel strip across both columns above the list.
    grid->addWidget(NewWhiteStrip(QStringLiteral("panTop"), this, QSize(-1, 15)), 0, 0, 1, 2);
    grid->addWidget(TaskList, 1, 0);
    grid->addWidget(profileColumn, 1, 1);
    grid->addWidget(Bottom, 2, 0, 1, 2);
    grid->setRowStretch(1, 1);
    // Extra height goes to row 1 and extra width to column 0, the task area.
    grid->setColumnStretch(0, 1);

    // Reading order: the task area top to bottom, the preview and the groups
    // beside it, then the bottom panel left to right.
    chainFocus(TaskList->focusOrder() + PreviewArea->focusOrder() + Groups->focusOrder() + Settings->focusOrder() +
               Bottom->focusOrder());

    connect(Commands->about, &QAction::triggered, this, &TMainForm::tbtnAboutClick);
    connect(Commands->help, &QAction::triggered, this, &TMainForm::tbtnHelpClick);
    connect(Commands->settings, &QAction::triggered, this, &TMainForm::tbtnSettingClick);
    connect(Settings, &OutputSettingsPanel::detailWanted, this, &TMainForm::bbtnSettingClick);
    connect(Settings, &OutputSettingsPanel::profileChosen, this, &TMainForm::cmbProfileChange);
}

void TMainForm::FormCreate(const QString& programFilePath, const QStringList& arguments)
{
    const AppPaths paths = LocateAppPaths(programFilePath);
    ProgramDirectory = paths.programDirectory;
    DefaultOutputFolder = paths.defaultOutputFolder;
    // The default folder is shown before the preferences have been read. The preferences may then
    // replace it.
    Settings->outputFolderBox()->setText(DefaultOutputFolder);
    EncoderPath = paths.encoderPath;
    PreferencesFile = paths.preferencesFile;
    ProfileFolder = paths.shippedProfileFolder;
    UserProfileFolder = paths.userProfileFolder;

    VersionText = ReadVersionText(PreferencesFile);
    HelpFile = SetUpProgramInformation(this, TaskList->programName(), ProgramDirectory, VersionText);
    OpenDialogFilter = OpenDialogFilterText();

    QComboBox* profiles = Settings->profileBox();
    profiles->addItems(ListProfileNames(ProfileFolder, UserProfileFolder));
    // No profile is current until the preferences are loaded on the first show.
    // LoadMainPreferences then calls cmbProfileChange.
    profiles->setCurrentIndex(-1);
    // Before the command line, whose folders are read as the preferences say.
    LoadGeneralPreferences(*Prefs, PreferencesFile, DefaultOutputFolder, profiles->count());

    // Creates AddQueue, which restoreQueue uses next.
    buildTaskListCommands();
    restoreQueue(arguments);
    if (!Tasks->isEmpty())
        SetListCommandsEnabled(true);
    setAcceptDrops(true);
}

void TMainForm::restoreQueue(const QStringList& arguments)
{
    // The saved tasks come first; the command line's files follow them,
    // passing over any that are listed already.
    QueueStore = new QueueKeeper(*Tasks, QueueFilePathFor(PreferencesFile), this);
    TaskAddQueue* adding = AddQueue;
    // The keeper gets the files still waiting for their probe through this callback, and is told
    // each time they change.
    QueueStore->setWaitingFiles([adding] { return adding->waitingFiles(); });
    connect(AddQueue, &TaskAddQueue::waitingChanged, QueueStore, &QueueKeeper::noteChange);
    const QueueReading restored = QueueStore->restore();
    // Kept until FormShow, where the messages have a visible window to belong to.
    m_queueProblem = restored.problem;
    m_queueUnresolved = restored.unresolved;
    // The files whose probes had not ended are probed again, in their order.
    QStringList waiting;
    QHash<QString, QString> subfolders;
    for (const WaitingFile& file : restored.waiting) {
        waiting.append(file.path);
        // A path listed twice keeps the subfolder of its last entry.
        subfolders.insert(file.path, file.subfolder);
    }
    AddQueue->append(waiting, subfolders);
    // Runs after the restored files, so the command line's files join after them.
    ImportCommandLine(*AddQueue, arguments);
}

// Every list command has one action; its buttons and menu item show it.
void TMainForm::buildTaskListCommands()
{
    TaskListContext context;
    context.window = this;
    context.tasks = Tasks;
    context.removals = Removals;
    context.preferences = Prefs;
    context.encoderPath = EncoderPath;
    // Pointers to members of the window, which outlives the add queue and the editing it creates.
    context.probedInputs = &ProbedInputs;
    context.standardTypes = {::InputExtensions(), ::InputMask(), OpenDialogFilter};
    context.profileExt = &ProfileExt;
    context.panel = TaskList;
    context.groups = Groups;
    context.commands = Commands;
    // The batch driver comes later; until then no batch runs.
    context.batchBusy = [this] { return Driver && Driver->IsBusy(); };
    context.taskFixed = [this](int row) { return Driver && Driver->IsTaskFixed(row); };
    AddQueue = new TaskAddQueue(context, this);
    Editing = new TaskEditing(context, *AddQueue, this);

    TaskAddQueue* adding = AddQueue;
    // The add queue is the context object, so the connection goes when it does.
    connect(Commands->addFile, &QAction::triggered, adding, [adding] { AddFilesCommand(*adding); });
    connect(Commands->addDir, &QAction::triggered, adding, [adding] { AddDirCommand(*adding); });
    connect(Commands->remove, &QAction::triggered, Editing, &TaskEditing::RemoveSelectedTasks);
    connect(Commands->clear, &QAction::triggered, Editing, &TaskEditing::ClearTasks);
    connect(Commands->undo, &QAction::triggered, Editing, &TaskEditing::UndoRemoval);
    connect(Commands->moveUp, &QAction::triggered, Editing, &TaskEditing::MoveTasksUp);
    connect(Commands->moveDown, &QAction::triggered, Editing, &TaskEditing::MoveTasksDown);
    connect(Commands->showLog, &QAction::triggered, Editing, &TaskEditing::ShowEncoderLog);
    ValueListEditor* output = Groups->outputGrid();
    connect(output, &ValueListEditor::ValueEdited, Editing, &TaskEditing::ValidateOutputGrid);
    connect(output, &ValueListEditor::MouseDown, Editing, &TaskEditing::OutputGridMouseDown);
    // A click in the output grid and a press in any parameter grid both refresh every grid.
    connect(output, &QTableWidget::cellClicked, Editing, &TaskEditing::RefreshAllGrids);
    const ParameterGrids parameters = Groups->grids();
    for (ValueListEditor* grid : {parameters.video, parameters.audio, parameters.advanced})
        connect(grid, &ValueListEditor::MouseDown, Editing, &TaskEditing::RefreshAllGrids);
}

void TMainForm::connectBatch()
{
    Driver = new BatchDriver(
        this, *Tasks, *Prefs,
        {EncoderPath, ProfileFolder, UserProfileFolder, &ProfileExt, &Groups->editedProfile(), &ProbedInputs},
        *Settings);
    Bottom->attach(Driver->engine(), *Tasks, TaskList->list());
    connect(Commands->start, &QAction::triggered, this, &TMainForm::tbtnStartClick);
    // The Start picture runs Start whenever the list holds a task.
    connect(Bottom, &BatchPanel::startWanted, this, [this] {
        if (!Tasks->isEmpty())
            tbtnStartClick();
    });
    connect(Commands->stop, &QAction::triggered, Driver, &BatchDriver::Stop);
    connect(Commands->pause, &QAction::triggered, Driver, &BatchDriver::PauseResume);
    // The list stays open during a batch: files added join it at the end.
    connect(Driver, &BatchDriver::busyChanged, this, [this](bool busy) {
        if (busy)
            PreviewArea->stopPlaying();
        Commands->showBatchBusy(busy, !Tasks->isEmpty());
        Bottom->showBusy(busy, Driver->ClosesWindow());
    });
    connect(Driver, &BatchDriver::pauseStateChanged, this, &TMainForm::showBatchState);
    connect(Driver, &BatchDriver::planShown, this, [this](const QString& fileName, const QString& reason) {
        // Only a TaskListBinding model can show the plan. With any other model the plan is not
        // shown.
        if (auto* binding = qobject_cast<TaskListBinding*>(TaskList->list()->model()))
            binding->setPlan(fileName, reason);
    });
    if (auto* binding = qobject_cast<TaskListBinding*>(TaskList->list()->model()))
        ShowEstimates(*Driver, Groups->editedProfile(), *binding, *Bottom, Prefs);
}

void TMainForm::tbtnStartClick()
{
    // The list takes the focus before the batch starts.
    TaskList->list()->setFocus();
    Driver->Start();
}

void TMainForm::showBatchState()
{
    const bool paused = Driver->IsPaused();
    Bottom->showPaused(paused);
    Commands->pause->setEnabled(Driver->CanPause());
    // One action serves both directions, and its text follows the state.
    Commands->pause->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    // The clock shows the held time at once, not a tick later.
    if (Driver->IsBusy())
        Bottom->tick();
}

void TMainForm::buildDialogs()
{
    // The other windows come after the main window is fully prepared, and
    // those the user opens wait until then.
    ProcessForm = new TProcessForm(this);
    ValueListEditor* video = Groups->grids().video;
    connect(video, &ValueListEditor::StringsChange, this, [this, video] {
        // The custom size dialog opens only when a change in the video grid asks for a custom
        // size.
        if (AsksForCustomSize(*video))
            sizeForm()->show();
    });
    connect(Editing, &TaskEditing::logWanted, this,
            [this](const QString& fileName, const QByteArray& log) { logForm()->ShowLog(fileName, log); });
}

PreviewPlayer& TMainForm::preview() const
{
    return PreviewArea->player();
}

ParameterGrids TMainForm::grids() const
{
    return Groups->grids();
}

EditedProfile& TMainForm::editedProfile() const
{
    return Groups->editedProfile();
}

void TMainForm::SetListCommandsEnabled(bool enabled)
{
    Commands->setListCommandsEnabled(enabled);
}

void TMainForm::SetGridValue(int grid, const QString& key, const QString& value)
{
    // Number 0 means the output grid. Other numbers go through ParameterGrids::grid, and a null
    // result sets nothing.
    ValueListEditor* target = grid == 0 ? Groups->outputGrid() : grids().grid(grid);
    if (target)
        target->SetValues(key, value);
}

void TMainForm::TakeStartArguments(const QStringList& arguments)
{
    // The files are imported first. Then a minimized window is restored and brought to the front.
    ImportCommandLine(*AddQueue, arguments);
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // showEvent also comes after the window is minimized and restored, so FormShow runs only for
    // the first show.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    Driver->WindowClosing();
    // After the batch has let go of its task, which is then "Stop".
    QueueStore->saveNow();
    // Stopped before the final save below.
    m_keepPreferences->stop();
    SaveMainPreferences(this, *Prefs, {PreferencesFile, DefaultOutputFolder}, *Settings);
    QWidget::closeEvent(event);
    event->accept();
    // The dialogs are top-level windows of their own, so they must be closed explicitly.
    QApplication::closeAllWindows();
}

void TMainForm::FormShow()
{
    // The callback loads the profile the preferences chose.
    LoadMainPreferences(this, {PreferencesFile, DefaultOutputFolder}, *Settings, [this] { cmbProfileChange(); });
    m_mainPreferencesLoaded = true;
    if (!m_queueProblem.isEmpty()) {
        Desktop::current().message(
            this, Desktop::Icon::Warning, QStringLiteral("Task list"),
            QStringLiteral("The task list saved at the last run could not be read: %1.\n"
                           "The program starts with an empty list. The file was kept as \"%2\".")
                .arg(m_queueProblem, QDir::toNativeSeparators(DamagedQueueFilePath(QueueStore->queueFile()))),
            QMessageBox::Ok);
        // Cleared, so the message is shown once.
        m_queueProblem.clear();
    }
    if (!m_queueUnresolved.isEmpty()) {
        constexpr qsizetype shown = 10;
        QStringList names = m_queueUnresolved.mid(0, shown);
        if (m_queueUnresolved.size() > shown)
            names.append(QStringLiteral("... and %1 more").arg(m_queueUnresolved.size() - shown));
        Desktop::current().message(
            this, Desktop::Icon::Warning, QStringLiteral("Task list"),
            QStringLiteral("These tasks of the task list saved at the last run name their files from a folder "
                           "that is not known, and were not found:\n%1\n"
                           "They are not in the list. The file was kept as \"%2\".")
                .arg(names.join(u'\n'), QDir::toNativeSeparators(UnresolvedQueueFilePath(QueueStore->queueFile()))),
            QMessageBox::Ok);
        m_queueUnresolved.clear();
    }
}

void TMainForm::cmbProfileChange()
{
    const QString path = ProfilePathIn(ProfileFolder, UserProfileFolder, Settings->profileBox()->currentText());
    // A missing profile file, or an empty choice, returns without a message.
    if (!IsProfileThere(path))
        return;
    // Load errors are reported here and go no further.
    try {
        Groups->editedProfile().load(path, &ProfileExt);
    } catch (const ProfileError& error) {
        ReportProfileError(this, error);
    } catch (const IniFileError& error) {
        ReportUnreadableProfile(this, error);
    }
}

void TMainForm::tbtnAboutClick()
{
    aboutForm()->show();
}

void TMainForm::tbtnHelpClick()
{
    if (Desktop::current().openUrl(QUrl::fromLocalFile(HelpFile)))
        return;
    // No browser on this desktop: the program shows the help itself. A
    // help file that is not there still gives no message.
    if (!m_helpViewer)
        m_helpViewer = new HelpViewer(this);
    m_helpViewer->showFile(HelpFile);
}

void TMainForm::tbtnSettingClick()
{
    // Page 0 holds the general settings. bbtnSettingClick opens page 1 instead.
    settingForm()->ShowOnPage(0);
}

void TMainForm::bbtnSettingClick()
{
    settingForm()->ShowOnPage(1);
    // settingForm() above has made SettingForm, so it can be used directly. The profile selected
    // is the one at the combo box's index.
    SettingForm->SelectProfile(Settings->profileBox()->currentIndex());
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying URLs are accepted.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Non-local URLs are skipped, and the local paths get native separators.
        if (url.isLocalFile())
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    }
    event->acceptProposedAction();
    DropPaths(*AddQueue, paths);
}

void TMainForm::ltvTaskDblClick()
{
    // Open and a double click preview only when a row is selected.
    if (TaskList->list()->selectionModel()->hasSelection())
        preview().PreviewSelectedTask();
}
