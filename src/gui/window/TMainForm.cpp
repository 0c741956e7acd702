#include "gui/window/TMainForm.h"

#include "core/platform/AppPaths.h"
#include "core/platform/PathRules.h"
#include "core/product/ProgramInfo.h"
#include "core/profiles/ProfileCatalogue.h"
#include "core/profiles/ProfileError.h"
#include "core/storage/Preferences.h"
#include "core/storage/TNewInifile.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/QueueFile.h"
#include "core/tasks/QueueKeeper.h"
#include "core/tasks/RemovalUndo.h"
#include "core/tasks/TaskQueue.h"
#include "gui/artwork/Artwork.h"
#include "gui/dialogs/HelpViewer.h"
#include "gui/dialogs/ProfileReport.h"
#include "gui/dialogs/TAboutForm.h"
#include "gui/dialogs/TLogForm.h"
#include "gui/dialogs/TProcessForm.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/dialogs/TSizeForm.h"
#include "gui/platform/Desktop.h"
#include "gui/preview/PreviewPlayer.h"
#include "gui/widgets/GroupHeader.h"
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/TaskListBinding.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/CustomVideoSize.h"
#include "gui/window/Preferences.h"
#include "gui/window/ProgramInformation.h"
#include "gui/window/TaskAddQueue.h"
#include "gui/window/TaskAdding.h"
#include "gui/window/TaskEditing.h"
#include "gui/window/WindowDressing.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

const QColor kGroupColour(91, 172, 242);
const QColor kListHeaderColour(202, 227, 255); // colour value 16769994

QFrame* newPanel(const QString& name, QWidget* parent, const QRect& geometry)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    return panel;
}

QFrame* newWhiteStrip(const QString& name, QWidget* parent, const QRect& geometry)
{
    QFrame* strip = newPanel(name, parent, geometry);
    strip->setProperty("tag", 9999);
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, Qt::white);
    strip->setPalette(palette);
    return strip;
}

QToolButton* newCommandButton(const QString& name, const QString& text, QWidget* parent, const QRect& geometry,
                              bool untouchedBySkin = true)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(text);
    button->setGeometry(geometry);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (untouchedBySkin)
        button->setProperty("tag", 9999);
    return button;
}

QLabel* newLabel(const QString& text, QWidget* parent, const QRect& geometry, const QString& name = {})
{
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

QAction* newCommand(const QString& name, const QString& text, QWidget* owner)
{
    auto* action = new QAction(text, owner);
    action->setObjectName(name);
    owner->addAction(action);
    return action;
}

// Tab goes through the controls in this order, Shift+Tab back, and from the
// last round to the first.
void chainFocus(std::initializer_list<QWidget*> controls)
{
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace

TMainForm::TMainForm(const QString& programFilePath, const QStringList& arguments, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(812, 547);
    // Opens in the middle of the screen it starts on.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    buildLayout();
    Prefs = new Preferences(this);
    Tasks = new TaskQueue(this);
    Removals = new RemovalUndo(*Tasks, this);
    new TaskListBinding(*Tasks, ltvTask);
    // The welcome panel covers the list; a task behind it, restored from the
    // last run or brought back by Undo, would be converted unseen.
    connect(Tasks, &TaskQueue::rowsInserted, panbg, &QWidget::hide);
    FormCreate(programFilePath, arguments);
    // After FormCreate, which finds the encoder and the profiles.
    Driver = new BatchDriver({this,
                              Tasks,
                              Prefs,
                              EncoderPath,
                              ProfileFolder,
                              UserProfileFolder,
                              &ProfileExt,
                              grids(),
                              cmbProfile,
                              edtOutputdir,
                              ltvTask,
                              FilterGraph,
                              sbtnAddFile,
                              sbtnAddDir,
                              sbtnUp,
                              sbtnDown,
                              sbtnDelete,
                              sbtnClear,
                              sbtnOptions,
                              tbtnAddFile,
                              tbtnAddDir,
                              tbtnSetting,
                              tbtnStop,
                              tbtnPause,
                              imgStart,
                              imgStop,
                              imgPause,
                              imgResume,
                              panBottomCenter,
                              panBottomLeft,
                              labConvertingFile,
                              labElapsed,
                              labRemaining,
                              pgbCurrent,
                              pgbTotal,
                              labCurProgress,
                              labTotalProgress,
                              timerTime,
                              &ProbedInputs});
    connectBatchCommands();
    // After FormCreate, which finds the encoder that checks each file before
    // the preview plays it.
    Preview =
        new PreviewPlayer({FilterGraph, TrackBar, labPreviewTime, ltvTask, labNotPlayable}, *Tasks, EncoderPath, this);
    connectPreviewCommands();

    // The other windows come after the main window is fully prepared.
    ProcessForm = new TProcessForm(this);
    AboutForm = new TAboutForm(this, TheProgramInfo(), VersionText);
    QStringList profileNames;
    for (int i = 0; i < cmbProfile->count(); ++i)
        profileNames.append(cmbProfile->itemText(i));
    SettingForm = new TSettingForm(this, {DefaultOutputFolder, PreferencesFile, ProfileFolder, UserProfileFolder,
                                          profileNames, [this] { return edtOutputdir->text(); }, Prefs});
    // The folder and the profile in use are the window's, kept in the
    // preferences as they change.
    m_keepPreferences = new QTimer(this);
    m_keepPreferences->setSingleShot(true);
    m_keepPreferences->setInterval(500);
    connect(m_keepPreferences, &QTimer::timeout, this, [this] {
        KeepMainPreferences(*Prefs, {PreferencesFile, DefaultOutputFolder, edtOutputdir, cmbProfile});
    });
    connect(edtOutputdir, &QLineEdit::textChanged, Prefs, [this](const QString& folder) {
        Prefs->set(&PreferenceValues::outputPath, folder);
        if (m_mainPreferencesLoaded)
            m_keepPreferences->start();
    });
    connect(cmbProfile, qOverload<int>(&QComboBox::currentIndexChanged), Prefs, [this](int profile) {
        Prefs->set(&PreferenceValues::profile, profile);
        if (m_mainPreferencesLoaded)
            m_keepPreferences->start();
    });
    Prefs->set(&PreferenceValues::outputPath, edtOutputdir->text());
    Prefs->set(&PreferenceValues::profile, cmbProfile->currentIndex());
    connect(SettingForm, &TSettingForm::OutputFolderChosen, edtOutputdir, &QLineEdit::setText);
    connect(SettingForm, &TSettingForm::ProfileSaved, this, [this](const QString& profileName) {
        // Only the same profile reloads: choosing another one in the dialog
        // never changes this window's selection.
        if (cmbProfile->currentText() == profileName)
            cmbProfileChange();
    });
    SizeForm = new TSizeForm(this);
    connect(SizeForm, &TSizeForm::SizeChosen, this, [this](const QString& size) { PutCustomSize(*vleVideo, size); });
    connect(SizeForm, &TSizeForm::Closed, this, [this] { LeaveCustomSize(*vleVideo); });
    LogForm = new TLogForm(this);
    connect(Editing, &TaskEditing::logWanted, LogForm, &TLogForm::ShowLog);
}

TMainForm::~TMainForm()
{
    // The dialogs are top-level windows of their own (so that disabling this
    // window leaves them usable); they go with it.
    delete LogForm;
    delete SizeForm;
    delete SettingForm;
    delete AboutForm;
    delete ProcessForm;
}

void TMainForm::FormCreate(const QString& programFilePath, const QStringList& arguments)
{
    const AppPaths paths = LocateAppPaths(programFilePath);
    ProgramDirectory = paths.programDirectory;
    DefaultOutputFolder = paths.defaultOutputFolder;
    edtOutputdir->setText(DefaultOutputFolder);
    EncoderPath = paths.encoderPath;
    PreferencesFile = paths.preferencesFile;
    ProfileFolder = paths.shippedProfileFolder;
    UserProfileFolder = paths.userProfileFolder;

    QPalette headerPalette = ltvTask->header()->palette();
    headerPalette.setColor(QPalette::Button, kListHeaderColour);
    headerPalette.setColor(QPalette::Window, kListHeaderColour);
    ltvTask->header()->setPalette(headerPalette);

    VersionText = ReadVersionText(PreferencesFile);
    HelpFile = SetUpProgramInformation(this, labProgramName, ProgramDirectory, VersionText);

    InputExtensions = ::InputExtensions();
    InputMask = ::InputMask();
    OpenDialogFilter = OpenDialogFilterText();

    cmbProfile->addItems(ListProfileNames(ProfileFolder, UserProfileFolder));
    cmbProfile->setCurrentIndex(-1);
    // Before the command line, whose folders are read as the preferences say.
    LoadGeneralPreferences(*Prefs, PreferencesFile, DefaultOutputFolder, cmbProfile->count());

    // The saved tasks come first; the command line's files follow them,
    // passing over any that are listed already.
    buildTaskListCommands();
    QueueStore = new QueueKeeper(*Tasks, QueueFilePathFor(PreferencesFile), this);
    TaskAddQueue* adding = AddQueue;
    QueueStore->setWaitingFiles([adding] { return adding->waitingFiles(); });
    connect(AddQueue, &TaskAddQueue::waitingChanged, QueueStore, &QueueKeeper::noteChange);
    const QueueReading restored = QueueStore->restore();
    m_queueProblem = restored.problem;
    m_queueUnresolved = restored.unresolved;
    // The files whose probes had not ended are probed again, in their order.
    QStringList waiting;
    QHash<QString, QString> subfolders;
    for (const WaitingFile& file : restored.waiting) {
        waiting.append(file.path);
        subfolders.insert(file.path, file.subfolder);
    }
    AddQueue->append(waiting, subfolders);
    ImportCommandLine(*AddQueue, arguments);

    if (!Tasks->isEmpty())
        SetListCommandsEnabled(true);

    panBottomCenter->setFixedWidth(637);
    panBottomLeft->setFixedWidth(637);
    panBottomLeft->hide();
    ltvTask->setColumnWidth(0, 230);
    ltvTask->setColumnWidth(1, 90);
    ltvTask->setColumnWidth(2, 80);
    ltvTask->setColumnWidth(3, 100);
    panBottomLeft->move(0, panBottomLeft->y());
    setAcceptDrops(true);
}

void TMainForm::buildLayout()
{
    QFont font = this->font();
    font.setPointSize(8);
    setFont(font);

    panTop = newWhiteStrip(QStringLiteral("panTop"), this, QRect(0, 0, 812, 15));
    buildTaskArea();
    buildProfilePanel();
    buildBottomPanel();
    buildCommands();
    DressMainWindow({panMain,     imgWelcome,  imgLogo,    Image3,       imgPreviewTime, sbtnDelete,
                     sbtnClear,   sbtnUp,      sbtnDown,   SpeedButton1, SpeedButton2,   sbtnAddFile,
                     sbtnAddDir,  sbtnOptions, sbtnPlay,   sbtnPause,    sbtnStop,       bbtnSetting,
                     bbtnBrowser, bbtnOpen,    cmbProfile, edtOutputdir});
    // Reading order: the task area top to bottom, the preview and the groups
    // beside it, then the bottom panel left to right (the progress panel's
    // Pause and Resume stand left of Stop).
    chainFocus({sbtnDelete,   sbtnClear,   sbtnUp,   sbtnDown, SpeedButton1, SpeedButton2, ltvTask,    sbtnAddFile,
                sbtnAddDir,   sbtnOptions, TrackBar, sbtnPlay, sbtnPause,    sbtnStop,     btnOutput,  vleOutput,
                btnVideo,     vleVideo,    btnAudio, vleAudio, btnAdvanced,  vleAdvanced,  cmbProfile, bbtnSetting,
                edtOutputdir, bbtnBrowser, bbtnOpen, imgPause, imgResume,    imgStart,     imgStop});
}

void TMainForm::buildTaskArea()
{
    panMain = newPanel(QStringLiteral("panMain"), this, QRect(0, 15, 552, 442));
    panMain->setAutoFillBackground(true);

    panLeft = newWhiteStrip(QStringLiteral("panLeft"), panMain, QRect(0, 0, 8, 442));
    panRight = newWhiteStrip(QStringLiteral("panRight"), panMain, QRect(544, 0, 8, 442));
    Panel2 = newWhiteStrip(QStringLiteral("Panel2"), panMain, QRect(8, 30, 536, 2));
    Panel3 = newWhiteStrip(QStringLiteral("Panel3"), panMain, QRect(8, 394, 536, 2));

    panSmallToolbar = newPanel(QStringLiteral("panSmallToolbar"), panMain, QRect(8, 0, 536, 30));
    panSmallToolbar->setProperty("tag", 9999);
    sbtnDelete =
        newCommandButton(QStringLiteral("sbtnDelete"), QStringLiteral("Delete"), panSmallToolbar, QRect(0, 3, 70, 24));
    sbtnClear =
        newCommandButton(QStringLiteral("sbtnClear"), QStringLiteral("Clear"), panSmallToolbar, QRect(72, 3, 66, 24));
    sbtnUp =
        newCommandButton(QStringLiteral("sbtnUp"), QStringLiteral("Move Up"), panSmallToolbar, QRect(140, 3, 82, 24));
    sbtnDown = newCommandButton(QStringLiteral("sbtnDown"), QStringLiteral("Move Down"), panSmallToolbar,
                                QRect(224, 3, 92, 24));
    SpeedButton1 = newCommandButton(QStringLiteral("SpeedButton1"), QStringLiteral("About"), panSmallToolbar,
                                    QRect(392, 3, 70, 24));
    SpeedButton2 = newCommandButton(QStringLiteral("SpeedButton2"), QStringLiteral("Help"), panSmallToolbar,
                                    QRect(464, 3, 70, 24));

    // Its model, the task queue with its four captions, comes with the queue.
    ltvTask = new QTreeView(panMain);
    ltvTask->setObjectName(QStringLiteral("ltvTask"));
    ltvTask->setGeometry(8, 32, 536, 362);
    ltvTask->header()->setStretchLastSection(false);
    ltvTask->setRootIsDecorated(false);
    ltvTask->setItemsExpandable(false);
    ltvTask->setUniformRowHeights(true);
    ltvTask->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ltvTask->setSelectionBehavior(QAbstractItemView::SelectRows);
    ltvTask->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ltvTask->setContextMenuPolicy(Qt::CustomContextMenu);
    ltvTask->header()->setSectionsMovable(false);
    ltvTask->setProperty("tag", 562);

    panbg = newPanel(QStringLiteral("panbg"), panMain, QRect(8, 32, 536, 362));
    imgWelcome = newLabel(QString(), panbg, QRect(0, 0, 536, 362), QStringLiteral("imgWelcome"));
    imgWelcome->setScaledContents(true);
    imgLogo = newLabel(QString(), panbg, QRect(218, 90, 100, 100), QStringLiteral("imgLogo"));
    imgLogo->setScaledContents(true);
    labProgramName = newLabel(QString(), panbg, QRect(0, 210, 536, 40), QStringLiteral("labProgramName"));
    labProgramName->setAlignment(Qt::AlignCenter);
    QFont nameFont = labProgramName->font();
    nameFont.setPointSize(20);
    nameFont.setBold(true);
    labProgramName->setFont(nameFont);

    panToolbar = newPanel(QStringLiteral("panToolbar"), panMain, QRect(8, 398, 536, 44));
    sbtnAddFile =
        newCommandButton(QStringLiteral("sbtnAddFile"), QStringLiteral("Add File"), panToolbar, QRect(0, 6, 100, 32));
    sbtnAddDir =
        newCommandButton(QStringLiteral("sbtnAddDir"), QStringLiteral("Add Dir"), panToolbar, QRect(106, 6, 100, 32));
    sbtnOptions =
        newCommandButton(QStringLiteral("sbtnOptions"), QStringLiteral("Settings"), panToolbar, QRect(436, 6, 100, 32));
}

void TMainForm::buildGroup(QWidget* container, GroupHeader*& header, QPushButton*& button, ValueListEditor*& grid,
                           const QString& panelName, const QString& buttonName, const QString& gridName,
                           const QString& title)
{
    header = new GroupHeader(panelName, buttonName, title, kGroupColour, container);
    button = header->button();
    grid = new ValueListEditor(container);
    grid->setObjectName(gridName);
    grid->setFixedWidth(216);
    grid->setColumnWidth(0, 95);
    grid->setColumnWidth(1, 119);
    container->layout()->addWidget(header);
    container->layout()->addWidget(grid);
    ValueListEditor* target = grid;
    QPushButton* toggle = button;
    connect(button, &QPushButton::clicked, this, [target, toggle] { ToggleGroup(target, toggle); });
    connect(header, &GroupHeader::doubleClicked, this, [target, toggle] { ToggleGroup(target, toggle); });
}

void TMainForm::buildProfilePanel()
{
    panProfile = newPanel(QStringLiteral("panProfile"), this, QRect(552, 15, 260, 442));

    panPreview = newPanel(QStringLiteral("panPreview"), panProfile, QRect(0, 0, 260, 225));
    VideoWindow1 = new QVideoWidget(panPreview);
    VideoWindow1->setObjectName(QStringLiteral("VideoWindow1"));
    VideoWindow1->setGeometry(13, 8, 233, 140);
    VideoWindow1->setAutoFillBackground(true);
    QPalette black = VideoWindow1->palette();
    black.setColor(QPalette::Window, Qt::black);
    VideoWindow1->setPalette(black);
    labNotPlayable = newLabel(QStringLiteral("This file cannot be previewed."), panPreview, QRect(13, 8, 233, 140),
                              QStringLiteral("labNotPlayable"));
    labNotPlayable->setAlignment(Qt::AlignCenter);
    // Light on the video window's black.
    labNotPlayable->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    labNotPlayable->setWordWrap(true);
    labNotPlayable->hide();
    TrackBar = new QSlider(Qt::Horizontal, panPreview);
    TrackBar->setObjectName(QStringLiteral("TrackBar"));
    TrackBar->setGeometry(16, 154, 227, 21);
    TrackBar->setTickPosition(QSlider::TicksAbove);
    TrackBar->setRange(0, 0);
    sbtnPlay = newCommandButton(QStringLiteral("sbtnPlay"), QString(), panPreview, QRect(16, 184, 28, 28));
    sbtnPlay->setToolTip(QStringLiteral("Play"));
    sbtnPlay->setAccessibleName(sbtnPlay->toolTip());
    sbtnPause = newCommandButton(QStringLiteral("sbtnPause"), QString(), panPreview, QRect(48, 184, 28, 28));
    sbtnPause->setToolTip(QStringLiteral("Pause / Resume"));
    sbtnPause->setAccessibleName(sbtnPause->toolTip());
    sbtnStop = newCommandButton(QStringLiteral("sbtnStop"), QString(), panPreview, QRect(80, 184, 28, 28));
    sbtnStop->setToolTip(QStringLiteral("Stop"));
    sbtnStop->setAccessibleName(sbtnStop->toolTip());
    imgPreviewTime = newLabel(QString(), panPreview, QRect(160, 186, 86, 24), QStringLiteral("imgPreviewTime"));
    imgPreviewTime->setScaledContents(true);
    labPreviewTime =
        newLabel(QStringLiteral("00:00:00"), panPreview, QRect(160, 186, 86, 24), QStringLiteral("labPreviewTime"));
    labPreviewTime->setAlignment(Qt::AlignCenter);
    labPreviewTime->setAttribute(Qt::WA_TranslucentBackground);

    ScrollBox1 = new QScrollArea(panProfile);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(0, 238, 237, 196);
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The groups and grids inside take the focus; the area follows them.
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    auto* stack = new QWidget;
    stack->setObjectName(QStringLiteral("ScrollBox1Contents"));
    stack->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    buildGroup(stack, panOutput, btnOutput, vleOutput, QStringLiteral("panOutput"), QStringLiteral("btnOutput"),
               QStringLiteral("vleOutput"), QStringLiteral("Output"));
    buildGroup(stack, panVideo, btnVideo, vleVideo, QStringLiteral("panVideo"), QStringLiteral("btnVideo"),
               QStringLiteral("vleVideo"), QStringLiteral("Video"));
    buildGroup(stack, panAudio, btnAudio, vleAudio, QStringLiteral("panAudio"), QStringLiteral("btnAudio"),
               QStringLiteral("vleAudio"), QStringLiteral("Audio"));
    buildGroup(stack, panAdvanced, btnAdvanced, vleAdvanced, QStringLiteral("panAdvanced"),
               QStringLiteral("btnAdvanced"), QStringLiteral("vleAdvanced"), QStringLiteral("Advanced"));
    layout->addStretch(1);
    ScrollBox1->setWidget(stack);

    vleOutput->setSilverFixedValues(false);
    for (const QString& key :
         {QStringLiteral("New Filename"), QStringLiteral("Start Time"), QStringLiteral("End Time")})
        vleOutput->InsertRow(key, QString());
    vleOutput->FitHeightToRows();
    FillInitialRows(grids());

    // The preview makes the sound output at its first file.
    FilterGraph = new QMediaPlayer(this);
    FilterGraph->setObjectName(QStringLiteral("FilterGraph"));
    FilterGraph->setVideoOutput(VideoWindow1);
}

void TMainForm::buildBottomPanel()
{
    panBottom = newPanel(QStringLiteral("panBottom"), this, QRect(0, 457, 812, 90));

    panBottomCenter = newPanel(QStringLiteral("panBottomCenter"), panBottom, QRect(0, 0, 637, 90));
    newLabel(QStringLiteral("Profile:"), panBottomCenter, QRect(16, 18, 80, 22));
    cmbProfile = new QComboBox(panBottomCenter);
    cmbProfile->setObjectName(QStringLiteral("cmbProfile"));
    cmbProfile->setGeometry(100, 16, 340, 24);
    bbtnSetting = new QPushButton(QStringLiteral("&Detail"), panBottomCenter);
    bbtnSetting->setObjectName(QStringLiteral("bbtnSetting"));
    bbtnSetting->setGeometry(448, 15, 80, 26);
    newLabel(QStringLiteral("Output Path:"), panBottomCenter, QRect(16, 52, 80, 22));
    edtOutputdir = new QLineEdit(panBottomCenter);
    edtOutputdir->setObjectName(QStringLiteral("edtOutputdir"));
    edtOutputdir->setGeometry(100, 50, 340, 24);
    bbtnBrowser = new QPushButton(QStringLiteral("&Browse"), panBottomCenter);
    bbtnBrowser->setObjectName(QStringLiteral("bbtnBrowser"));
    bbtnBrowser->setGeometry(448, 49, 80, 26);
    bbtnOpen = new QPushButton(QStringLiteral("&Open"), panBottomCenter);
    bbtnOpen->setObjectName(QStringLiteral("bbtnOpen"));
    bbtnOpen->setGeometry(536, 49, 80, 26);

    panBottomLeft = newPanel(QStringLiteral("panBottomLeft"), panBottom, QRect(0, 0, 637, 90));
    newLabel(QStringLiteral("Converting:"), panBottomLeft, QRect(16, 6, 90, 18));
    labConvertingFile = newLabel(QString(), panBottomLeft, QRect(110, 6, 450, 18), QStringLiteral("labConvertingFile"));
    newLabel(QStringLiteral("Time Elapsed:"), panBottomLeft, QRect(16, 26, 90, 18));
    labElapsed = newLabel(QString(), panBottomLeft, QRect(110, 26, 120, 18), QStringLiteral("labElapsed"));
    newLabel(QStringLiteral("Time Remaining:"), panBottomLeft, QRect(290, 26, 110, 18));
    labRemaining = newLabel(QString(), panBottomLeft, QRect(404, 26, 120, 18), QStringLiteral("labRemaining"));
    newLabel(QStringLiteral("Current:"), panBottomLeft, QRect(16, 47, 90, 18));
    pgbCurrent = new QProgressBar(panBottomLeft);
    pgbCurrent->setObjectName(QStringLiteral("pgbCurrent"));
    pgbCurrent->setGeometry(110, 48, 400, 16);
    pgbCurrent->setRange(0, 100);
    pgbCurrent->setValue(0);
    pgbCurrent->setTextVisible(false);
    labCurProgress =
        newLabel(QStringLiteral("0%"), panBottomLeft, QRect(518, 47, 50, 18), QStringLiteral("labCurProgress"));
    newLabel(QStringLiteral("Total:"), panBottomLeft, QRect(16, 68, 90, 18));
    pgbTotal = new QProgressBar(panBottomLeft);
    pgbTotal->setObjectName(QStringLiteral("pgbTotal"));
    pgbTotal->setGeometry(110, 69, 400, 16);
    pgbTotal->setRange(0, 100);
    pgbTotal->setValue(0);
    pgbTotal->setTextVisible(false);
    labTotalProgress =
        newLabel(QStringLiteral("0%"), panBottomLeft, QRect(518, 68, 50, 18), QStringLiteral("labTotalProgress"));
    // Pause and Resume stand at the right end of the progress panel, just
    // beside Stop, and are on view only with that panel, during a batch.
    std::array<QPixmap, 3> pauseFrames;
    std::array<QPixmap, 3> resumeFrames;
    for (int frame = 0; frame < 3; ++frame) {
        pauseFrames[size_t(frame)] = Artwork::PauseFrame(frame);
        resumeFrames[size_t(frame)] = Artwork::ResumeFrame(frame);
    }
    imgPause = new PictureButton(QStringLiteral("imgPause"), pauseFrames, panBottomLeft);
    imgPause->setGeometry(QRect(QPoint(572, 16), Artwork::PauseFrameSize));
    imgPause->setToolTip(QStringLiteral("Pause (Ctrl+P)"));
    imgPause->setAccessibleName(QStringLiteral("Pause"));
    imgResume = new PictureButton(QStringLiteral("imgResume"), resumeFrames, panBottomLeft);
    imgResume->setGeometry(imgPause->geometry());
    imgResume->setToolTip(QStringLiteral("Resume (Ctrl+P)"));
    imgResume->setAccessibleName(QStringLiteral("Resume"));
    imgResume->hide();

    panBottomRight = newPanel(QStringLiteral("panBottomRight"), panBottom, QRect(637, 0, 175, 90));
    panBottomRight->setMouseTracking(true);
    Panel1 = newPanel(QStringLiteral("Panel1"), panBottomRight, QRect(5, 0, 165, 90));
    Panel1->setMouseTracking(true);
    Image3 = newLabel(QString(), Panel1, QRect(0, 0, 165, 90), QStringLiteral("Image3"));
    Image3->setMouseTracking(true);
    std::array<QPixmap, 3> startFrames;
    std::array<QPixmap, 3> stopFrames;
    for (int frame = 0; frame < 3; ++frame) {
        startFrames[size_t(frame)] = Artwork::StartFrame(frame);
        stopFrames[size_t(frame)] = Artwork::StopFrame(frame);
    }
    imgStart = new PictureButton(QStringLiteral("imgStart"), startFrames, Panel1);
    imgStart->setGeometry(16, 16, 133, 65);
    imgStart->setAccessibleName(QStringLiteral("Start"));
    imgStop = new PictureButton(QStringLiteral("imgStop"), stopFrames, Panel1);
    imgStop->setGeometry(16, 16, 133, 65);
    imgStop->setAccessibleName(QStringLiteral("Stop"));
    imgStop->hide();
}

void TMainForm::buildCommands()
{
    Toolbar1 = new QWidget(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->hide();
    tbtnAddFile = newCommand(QStringLiteral("tbtnAddFile"), QStringLiteral("Add File"), Toolbar1);
    tbtnAddDir = newCommand(QStringLiteral("tbtnAddDir"), QStringLiteral("Add Dir"), Toolbar1);
    tbtnUp = newCommand(QStringLiteral("tbtnUp"), QStringLiteral("Move Up"), Toolbar1);
    tbtnDown = newCommand(QStringLiteral("tbtnDown"), QStringLiteral("Move Down"), Toolbar1);
    tbtnRemove = newCommand(QStringLiteral("tbtnRemove"), QStringLiteral("Remove"), Toolbar1);
    tbtnClear = newCommand(QStringLiteral("tbtnClear"), QStringLiteral("Clear"), Toolbar1);
    tbtnStart = newCommand(QStringLiteral("tbtnStart"), QStringLiteral("Start"), Toolbar1);
    tbtnStop = newCommand(QStringLiteral("tbtnStop"), QStringLiteral("Stop"), Toolbar1);
    tbtnPause = newCommand(QStringLiteral("tbtnPause"), QStringLiteral("Pause"), Toolbar1);
    tbtnSetting = newCommand(QStringLiteral("tbtnSetting"), QStringLiteral("Settings"), Toolbar1);
    tbtnAbout = newCommand(QStringLiteral("tbtnAbout"), QStringLiteral("About"), Toolbar1);
    tbtnHelp = newCommand(QStringLiteral("tbtnHelp"), QStringLiteral("Help"), Toolbar1);
    tbtnUndo = newCommand(QStringLiteral("tbtnUndo"), QStringLiteral("Undo"), Toolbar1);
    tbtnPause->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    tbtnHelp->setShortcut(QKeySequence(Qt::Key_F1));
    tbtnAddFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    tbtnAddDir->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    tbtnStart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    tbtnUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    tbtnUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    tbtnDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    // The hidden tool bar cannot take a shortcut; the window takes them.
    for (QAction* command : {tbtnPause, tbtnHelp, tbtnAddFile, tbtnAddDir, tbtnStart, tbtnUndo, tbtnUp, tbtnDown})
        addAction(command);
    SetListCommandsEnabled(false);
    tbtnStop->setEnabled(false);
    tbtnPause->setEnabled(false);

    ppmTask = new QMenu(this);
    ppmTask->setObjectName(QStringLiteral("ppmTask"));
    mnuOpen = ppmTask->addAction(QStringLiteral("Open"));
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    mnuShowLog = ppmTask->addAction(QStringLiteral("Show Encoder Log"));
    mnuShowLog->setObjectName(QStringLiteral("mnuShowLog"));
    ppmTask->addSeparator();
    mnuAddFiles = ppmTask->addAction(QStringLiteral("Add Files..."));
    mnuAddFiles->setObjectName(QStringLiteral("mnuAddFiles"));
    mnuAddDirs = ppmTask->addAction(QStringLiteral("Add Directorys..."));
    mnuAddDirs->setObjectName(QStringLiteral("mnuAddDirs"));
    ppmTask->addSeparator();
    mnuRemove = ppmTask->addAction(QStringLiteral("Remove"));
    mnuRemove->setObjectName(QStringLiteral("mnuRemove"));
    mnuClear = ppmTask->addAction(QStringLiteral("Clear"));
    mnuClear->setObjectName(QStringLiteral("mnuClear"));
    mnuUndo = ppmTask->addAction(QStringLiteral("Undo"));
    mnuUndo->setObjectName(QStringLiteral("mnuUndo"));
    mnuUndo->setShortcut(tbtnUndo->shortcut());
    // Shown in the menu only; the window's own command answers the keys.
    mnuUndo->setShortcutContext(Qt::WidgetShortcut);

    timerTime = new QTimer(this);
    timerTime->setObjectName(QStringLiteral("timerTime"));
    timerTime->setInterval(1000);

    connect(tbtnAbout, &QAction::triggered, this, &TMainForm::tbtnAboutClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TMainForm::tbtnAboutClick);
    connect(tbtnHelp, &QAction::triggered, this, &TMainForm::tbtnHelpClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TMainForm::tbtnHelpClick);
    connect(tbtnSetting, &QAction::triggered, this, &TMainForm::tbtnSettingClick);
    connect(sbtnOptions, &QToolButton::clicked, this, &TMainForm::tbtnSettingClick);
    connect(bbtnSetting, &QPushButton::clicked, this, &TMainForm::bbtnSettingClick);
    connect(bbtnBrowser, &QPushButton::clicked, this, &TMainForm::bbtnBrowserClick);
    connect(bbtnOpen, &QPushButton::clicked, this, &TMainForm::bbtnOpenClick);
    connect(cmbProfile, qOverload<int>(&QComboBox::activated), this, &TMainForm::cmbProfileChange);
    connect(imgStart, &PictureButton::clicked, this, &TMainForm::imgStartClick);
    connect(imgStop, &PictureButton::clicked, this, &TMainForm::imgStopClick);
    connect(vleVideo, &ValueListEditor::StringsChange, this, &TMainForm::vleVideoStringsChange);
    panBottomRight->installEventFilter(this);
    Image3->installEventFilter(this);
    ltvTask->installEventFilter(this);
}

// Every list command has one handler, shared by its hidden tool button, its
// visible button and its menu item.
void TMainForm::buildTaskListCommands()
{
    TaskListParts parts;
    parts.window = this;
    parts.tasks = Tasks;
    parts.removals = Removals;
    parts.preferences = Prefs;
    parts.encoderPath = EncoderPath;
    parts.probedInputs = &ProbedInputs;
    parts.standardTypes = {InputExtensions, InputMask, OpenDialogFilter};
    parts.profileExt = &ProfileExt;
    parts.list = ltvTask;
    parts.welcome = panbg;
    parts.outputGrid = vleOutput;
    parts.grids = grids();
    parts.popup = ppmTask;
    parts.mnuOpen = mnuOpen;
    parts.mnuShowLog = mnuShowLog;
    parts.mnuAddFiles = mnuAddFiles;
    parts.mnuAddDirs = mnuAddDirs;
    parts.mnuRemove = mnuRemove;
    parts.mnuClear = mnuClear;
    parts.mnuUndo = mnuUndo;
    parts.listCommands = listCommands();
    // The batch driver comes later; until then no batch runs.
    parts.batchBusy = [this] { return Driver && Driver->IsBusy(); };
    parts.taskFixed = [this](int row) { return Driver && Driver->IsTaskFixed(row); };
    AddQueue = new TaskAddQueue(parts, this);
    Editing = new TaskEditing(parts, *AddQueue, this);

    TaskAddQueue* adding = AddQueue;
    for (QAction* command : {tbtnAddFile, mnuAddFiles})
        connect(command, &QAction::triggered, adding, [adding] { AddFilesCommand(*adding); });
    connect(sbtnAddFile, &QToolButton::clicked, adding, [adding] { AddFilesCommand(*adding); });
    for (QAction* command : {tbtnAddDir, mnuAddDirs})
        connect(command, &QAction::triggered, adding, [adding] { AddDirCommand(*adding); });
    connect(sbtnAddDir, &QToolButton::clicked, adding, [adding] { AddDirCommand(*adding); });
    connect(tbtnRemove, &QAction::triggered, Editing, &TaskEditing::RemoveSelectedTasks);
    connect(sbtnDelete, &QToolButton::clicked, Editing, &TaskEditing::RemoveSelectedTasks);
    connect(mnuRemove, &QAction::triggered, Editing, &TaskEditing::RemoveSelectedTasks);
    connect(tbtnClear, &QAction::triggered, Editing, &TaskEditing::ClearTasks);
    connect(sbtnClear, &QToolButton::clicked, Editing, &TaskEditing::ClearTasks);
    connect(mnuClear, &QAction::triggered, Editing, &TaskEditing::ClearTasks);
    connect(tbtnUndo, &QAction::triggered, Editing, &TaskEditing::UndoRemoval);
    connect(mnuUndo, &QAction::triggered, Editing, &TaskEditing::UndoRemoval);
    connect(tbtnUp, &QAction::triggered, Editing, &TaskEditing::MoveTasksUp);
    connect(sbtnUp, &QToolButton::clicked, Editing, &TaskEditing::MoveTasksUp);
    connect(tbtnDown, &QAction::triggered, Editing, &TaskEditing::MoveTasksDown);
    connect(sbtnDown, &QToolButton::clicked, Editing, &TaskEditing::MoveTasksDown);
    connect(mnuShowLog, &QAction::triggered, Editing, &TaskEditing::ShowEncoderLog);
    connect(vleOutput, &ValueListEditor::ValueEdited, Editing, &TaskEditing::ValidateOutputGrid);
    connect(vleOutput, &ValueListEditor::MouseDown, Editing, &TaskEditing::OutputGridMouseDown);
    connect(vleOutput, &QTableWidget::cellClicked, Editing, &TaskEditing::RefreshAllGrids);
    for (ValueListEditor* grid : {vleVideo, vleAudio, vleAdvanced})
        connect(grid, &ValueListEditor::MouseDown, Editing, &TaskEditing::RefreshAllGrids);
}

void TMainForm::connectBatchCommands()
{
    connect(tbtnStart, &QAction::triggered, Driver, &BatchDriver::Start);
    connect(tbtnStop, &QAction::triggered, Driver, &BatchDriver::Stop);
    connect(tbtnPause, &QAction::triggered, Driver, &BatchDriver::PauseResume);
    connect(imgPause, &PictureButton::clicked, Driver, &BatchDriver::PauseResume);
    connect(imgResume, &PictureButton::clicked, Driver, &BatchDriver::PauseResume);
    connect(timerTime, &QTimer::timeout, Driver, &BatchDriver::Tick);
}

void TMainForm::connectPreviewCommands()
{
    connect(ltvTask, &QTreeView::doubleClicked, this, &TMainForm::ltvTaskDblClick);
    connect(mnuOpen, &QAction::triggered, this, &TMainForm::ltvTaskDblClick);
    connect(sbtnPlay, &QToolButton::clicked, Preview, &PreviewPlayer::Play);
    connect(sbtnPause, &QToolButton::clicked, Preview, &PreviewPlayer::PauseResume);
    connect(sbtnStop, &QToolButton::clicked, Preview, &PreviewPlayer::Stop);
}

QList<QAction*> TMainForm::listCommands() const
{
    return {tbtnUp, tbtnDown, tbtnRemove, tbtnClear, tbtnStart};
}

void TMainForm::SetListCommandsEnabled(bool enabled)
{
    for (QAction* command : listCommands())
        command->setEnabled(enabled);
}

void TMainForm::SetGridValue(int grid, const QString& key, const QString& value)
{
    ValueListEditor* target = grid == 0 ? vleOutput : grids().grid(grid);
    if (target)
        target->SetValues(key, value);
}

void TMainForm::TakeStartArguments(const QStringList& arguments)
{
    ImportCommandLine(*AddQueue, arguments);
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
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
    m_keepPreferences->stop();
    SavePreferences();
    QWidget::closeEvent(event);
    event->accept();
    QApplication::closeAllWindows();
}

void TMainForm::FormShow()
{
    LoadPreferences();
    m_mainPreferencesLoaded = true;
    if (!m_queueProblem.isEmpty()) {
        Desktop::current().message(
            this, Desktop::Icon::Warning, QStringLiteral("Task list"),
            QStringLiteral("The task list saved at the last run could not be read: %1.\n"
                           "The program starts with an empty list. The file was kept as \"%2\".")
                .arg(m_queueProblem, QDir::toNativeSeparators(DamagedQueueFilePath(QueueStore->queueFile()))),
            QMessageBox::Ok);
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

void TMainForm::LoadPreferences()
{
    ::LoadMainPreferences(this, {PreferencesFile, DefaultOutputFolder, edtOutputdir, cmbProfile},
                          [this] { cmbProfileChange(); });
}

void TMainForm::SavePreferences()
{
    ::SaveMainPreferences(this, *Prefs, {PreferencesFile, DefaultOutputFolder, edtOutputdir, cmbProfile});
}

void TMainForm::cmbProfileChange()
{
    const QString path = ProfilePathIn(ProfileFolder, UserProfileFolder, cmbProfile->currentText());
    if (!IsProfileThere(path))
        return;
    try {
        LoadProfileGrids(grids(), path, &ProfileExt);
    } catch (const ProfileError& error) {
        ReportProfileError(this, error);
    } catch (const IniFileError& error) {
        ReportUnreadableProfile(this, error);
    }
}

void TMainForm::bbtnBrowserClick()
{
    QString folder;
    if (Desktop::current().browseForFolder(this, QStringLiteral("Select the output directory."), &folder))
        edtOutputdir->setText(AppendSeparator(folder));
}

void TMainForm::bbtnOpenClick()
{
    const QString folder = edtOutputdir->text();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        OpenOutputFolder(this, folder);
}

void TMainForm::tbtnAboutClick()
{
    AboutForm->show();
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
    SettingForm->ShowOnPage(0);
}

void TMainForm::bbtnSettingClick()
{
    SettingForm->ShowOnPage(1);
    SettingForm->SelectProfile(cmbProfile->currentIndex());
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == panBottomRight || watched == Image3) && event->type() == QEvent::MouseMove) {
        imgStart->ResetHover();
        imgStop->ResetHover();
        imgPause->ResetHover();
        imgResume->ResetHover();
    }
    // A batch shuts the list and its Move buttons; the keys of Move Up and
    // Move Down must not reach around them.
    if (watched == ltvTask && Tasks && event->type() == QEvent::EnabledChange) {
        for (QAction* command : {tbtnUp, tbtnDown})
            command->setEnabled(ltvTask->isEnabled() && !Tasks->isEmpty());
    }
    return QWidget::eventFilter(watched, event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    }
    event->acceptProposedAction();
    DropPaths(*AddQueue, paths);
}

void TMainForm::ltvTaskClick()
{
    Editing->ShowTaskInOutputGrid();
}

void TMainForm::ltvTaskDblClick()
{
    if (ltvTask->selectionModel()->hasSelection())
        Preview->PreviewSelectedTask();
}

void TMainForm::ppmTaskPopup(const QPoint& position)
{
    Editing->PopupMenu(position);
}

void TMainForm::vleOutputValidate(int row)
{
    Q_UNUSED(row);
    Editing->ValidateOutputGrid();
}

void TMainForm::vleVideoStringsChange()
{
    // The grid is filled before the dialog exists.
    if (SizeForm && AsksForCustomSize(*vleVideo))
        SizeForm->show();
}

void TMainForm::tbtnStartClick()
{
    Driver->Start();
}

void TMainForm::imgStartClick()
{
    if (!Tasks->isEmpty())
        Driver->Start();
}

void TMainForm::imgStopClick()
{
    imgStop->hide();
    imgStart->show();
    Driver->Stop();
}

void TMainForm::sbtnPlayClick()
{
    Preview->Play();
}

void TMainForm::sbtnPauseClick()
{
    Preview->PauseResume();
}

void TMainForm::sbtnStopClick()
{
    Preview->Stop();
}

void TMainForm::TrackBarTimer()
{
    Preview->TrackBarTimer();
}
