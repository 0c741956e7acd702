/*
 * Builds the two-tab settings dialog. The General tab is tied live to the shared Preferences,
 * while the Profiles tab edits a copy of one profile that is written only by OK or Save as. The
 * constructor builds both tabs and then the buttons, and connects everything. It fills the profile
 * combo and ends with FollowPreferences. FollowPreferences stores each change to a General control
 * straight into Preferences, and repaints the tab when Preferences change elsewhere;
 * m_takingChoice keeps these two paths from feeding each other. OK writes the General values to
 * the preferences file, saves the profile grids and emits the chosen folder and profile name.
 */
#include "gui/dialogs/TSettingForm.h"

#include "core/conversion/SimultaneousRuns.h"
#include "core/platform/PathRules.h"
#include "core/profiles/EditedProfile.h"
#include "core/profiles/ProfileCatalogue.h"
#include "core/profiles/ProfileError.h"
#include "core/storage/Preferences.h"
#include "core/storage/TNewInifile.h"
#include "gui/artwork/Artwork.h"
#include "gui/dialogs/FileReport.h"
#include "gui/dialogs/ProfileEditing.h"
#include "gui/dialogs/ProfileReport.h"
#include "gui/platform/Desktop.h"
#include "gui/widgets/GroupHeader.h"
#include "gui/widgets/ParameterGroup.h"
#include "gui/widgets/ValueListEditor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// m_context.preferences must be non-null before FollowPreferences runs, since it is dereferenced
// there without a check.
TSettingForm::TSettingForm(QWidget* owner, SettingContext context)
    : OwnedDialog(owner, QStringLiteral("TSettingForm"), QStringLiteral("Settings"), QSize(391, 498)),
      m_context(std::move(context))
{
    pgcSetting = new QTabWidget(this);
    pgcSetting->setObjectName(QStringLiteral("pgcSetting"));
    pgcSetting->setGeometry(4, 4, 383, 450);
    // Both tabs are built before the connections below, because those connections use the browse
    // button, the profile combo and Save as, which the tabs create.
    buildGeneralTab();
    buildProfilesTab();

    btnDefault = new QPushButton(QStringLiteral("&Load Default"), this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    btnDefault->setGeometry(8, 464, 100, 25);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(224, 464, 75, 25);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(306, 464, 75, 25);
    // None of the buttons answers Enter.
    for (QPushButton* button : {btnDefault, btnOK, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(btnOK, &QPushButton::clicked, this, &TSettingForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TSettingForm::btnCancelClick);
    connect(btnDefault, &QPushButton::clicked, this, &TSettingForm::btnDefaultClick);
    connect(sbtnBrowse, &QToolButton::clicked, this, &TSettingForm::sbtnBrowseClick);
    // activated fires only on the user's own choice, not on setCurrentIndex, which is why
    // SelectProfile calls cmbProfileChange itself.
    connect(cmbProfile, qOverload<int>(&QComboBox::activated), this, &TSettingForm::cmbProfileChange);
    connect(btnSaveAs, &QPushButton::clicked, this, &TSettingForm::btnSaveAsClick);

    // The catalogue, copied once in the main window's order.
    cmbProfile->addItems(m_context.profileNames);
    // Filling an empty combo selects item 0, so the selection is reset: no profile is loaded until
    // one is chosen.
    cmbProfile->setCurrentIndex(-1);
    FollowPreferences();
}

void TSettingForm::FollowPreferences()
{
    Preferences& preferences = *m_context.preferences;
    // The stored values are shown before any connection exists, so filling the controls writes
    // nothing back into the preferences.
    SetGeneralValues(preferences.values());
    // Each choice is in use as soon as it is made, as it always was: Cancel
    // closes the dialog without taking any back.
    const auto take = [this, &preferences](auto field) {
        return [this, &preferences, field](auto value) {
            // The flag is raised only while set runs. The changed handler below then skips
            // repainting the tab during the user's own change, and the rollback lowers the flag
            // even if set throws.
            const QScopedValueRollback<bool> taking(m_takingChoice, true);
            preferences.set(field, value);
        };
    };
    connect(cmbSyn, qOverload<int>(&QComboBox::currentIndexChanged), this, take(&PreferenceValues::synMode));
    connect(chkOpenDir, &QCheckBox::toggled, this, take(&PreferenceValues::autoOpenDir));
    connect(chkExit, &QCheckBox::toggled, this, take(&PreferenceValues::autoExit));
    connect(chkTurnoff, &QCheckBox::toggled, this, take(&PreferenceValues::autoTurnOff));
    // Only Overwrite is connected. Checking Rename unchecks Overwrite, whose toggled(false) stores
    // overwrite as false.
    connect(rdbOverWrite, &QRadioButton::toggled, this, take(&PreferenceValues::overwrite));
    // No item chosen is the default, one at a time.
    connect(cmbSimultaneous, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [simultaneous = take(&PreferenceValues::simultaneous)](int item) { simultaneous(item < 0 ? 1 : item); });
    connect(chkSkipConverted, &QCheckBox::toggled, this, take(&PreferenceValues::skipConverted));
    connect(chkCopyWhenFits, &QCheckBox::toggled, this, take(&PreferenceValues::copyWhenFits));
    connect(chkExactCuts, &QCheckBox::toggled, this, take(&PreferenceValues::exactClipCuts));
    connect(chkOtherTypes, &QCheckBox::toggled, this, take(&PreferenceValues::acceptOtherTypes));
    connect(chkSubfolders, &QCheckBox::toggled, this, take(&PreferenceValues::includeSubfolders));
    connect(chkKeepTree, &QCheckBox::toggled, this, take(&PreferenceValues::keepFolderStructure));
    // A change made elsewhere shows here; the folder is the dialog's own
    // working copy, refreshed when it is shown.
    connect(&preferences, &Preferences::changed, this, [this, &preferences] {
        // Set while this dialog is storing its own choice, whose control already shows the new
        // value.
        if (m_takingChoice)
            return;
        PreferenceValues shown = preferences.values();
        // The edit's text replaces the stored path, so an output folder typed but not yet
        // confirmed by OK survives the repaint.
        shown.outputPath = edtOutputDir->text();
        SetGeneralValues(shown);
    });
}

void TSettingForm::buildGeneralTab()
{
    tabGeneral = new QWidget;
    tabGeneral->setObjectName(QStringLiteral("tabGeneral"));
    pgcSetting->addTab(tabGeneral, QStringLiteral("     General     "));

    auto* outputLabel = new QLabel(QStringLiteral("Default Output Path:"), tabGeneral);
    outputLabel->setGeometry(12, 20, 150, 22);
    edtOutputDir = new QLineEdit(tabGeneral);
    edtOutputDir->setObjectName(QStringLiteral("edtOutputDir"));
    edtOutputDir->setGeometry(164, 20, 170, 22);
    sbtnBrowse = new QToolButton(tabGeneral);
    sbtnBrowse->setObjectName(QStringLiteral("sbtnBrowse"));
    sbtnBrowse->setGeometry(338, 19, 26, 24);
    sbtnBrowse->setToolTip(QStringLiteral("Browse"));
    // The button shows only an icon, so its tooltip also serves as its accessible name.
    sbtnBrowse->setAccessibleName(sbtnBrowse->toolTip());
    sbtnBrowse->setIcon(Artwork::Glyph(QStringLiteral("folder")));

    auto* synLabel = new QLabel(QStringLiteral("Synchronization Mode:"), tabGeneral);
    synLabel->setGeometry(12, 60, 150, 22);
    cmbSyn = new QComboBox(tabGeneral);
    cmbSyn->setObjectName(QStringLiteral("cmbSyn"));
    cmbSyn->setGeometry(164, 60, 170, 22);
    cmbSyn->addItems({QStringLiteral("Auto"), QStringLiteral("Force Mode"), QStringLiteral("Progressive Mode")});
    // No mode is selected until SetGeneralValues fills the tab.
    cmbSyn->setCurrentIndex(-1);

    chkOpenDir = new QCheckBox(QStringLiteral("Open the output directory when the task is completed. "), tabGeneral);
    chkOpenDir->setObjectName(QStringLiteral("chkOpenDir"));
    chkOpenDir->setGeometry(12, 104, 360, 22);
    chkExit = new QCheckBox(QStringLiteral("Exit the program when the task is completed."), tabGeneral);
    chkExit->setObjectName(QStringLiteral("chkExit"));
    chkExit->setGeometry(12, 132, 360, 22);
    chkTurnoff = new QCheckBox(QStringLiteral("Turn off the computer when the task is completed."), tabGeneral);
    chkTurnoff->setObjectName(QStringLiteral("chkTurnoff"));
    chkTurnoff->setGeometry(12, 160, 360, 22);

    gpbOverWrite = new QGroupBox(QStringLiteral("Output File Overwrite"), tabGeneral);
    gpbOverWrite->setObjectName(QStringLiteral("gpbOverWrite"));
    gpbOverWrite->setGeometry(12, 200, 352, 84);
    rdbOverWrite = new QRadioButton(QStringLiteral("Overwrite"), gpbOverWrite);
    rdbOverWrite->setObjectName(QStringLiteral("rdbOverWrite"));
    rdbOverWrite->setGeometry(12, 24, 320, 22);
    // Radio buttons sharing a parent exclude each other, so Rename starts unchecked.
    rdbOverWrite->setChecked(true);
    rdbRename = new QRadioButton(QStringLiteral("Not overwrite (Rename to <Filename> + Index"), gpbOverWrite);
    rdbRename->setObjectName(QStringLiteral("rdbRename"));
    rdbRename->setGeometry(12, 50, 320, 22);

    auto* simultaneousLabel = new QLabel(QStringLiteral("Simultaneous conversions:"), tabGeneral);
    simultaneousLabel->setGeometry(12, 298, 150, 22);
    cmbSimultaneous = new QComboBox(tabGeneral);
    cmbSimultaneous->setObjectName(QStringLiteral("cmbSimultaneous"));
    cmbSimultaneous->setGeometry(164, 298, 100, 22);
    simultaneousLabel->setBuddy(cmbSimultaneous);
    cmbSimultaneous->addItem(QStringLiteral("Auto"));
    // The items are "Auto" at index 0, then 1 up to UsableCores(), so each index equals its count.
    // With 4 cores the list is Auto, 1, 2, 3, 4, and index 3 means three at once.
    for (int count = 1; count <= UsableCores(); ++count)
        cmbSimultaneous->addItem(QString::number(count));
    // Index 1 starts the dialog at one conversion at a time.
    cmbSimultaneous->setCurrentIndex(1);
    chkSkipConverted = new QCheckBox(QStringLiteral("Skip files already converted"), tabGeneral);
    chkSkipConverted->setObjectName(QStringLiteral("chkSkipConverted"));
    chkSkipConverted->setGeometry(12, 328, 178, 22);
    // Beside the other choices of how a batch treats its files; exact cuts
    // only matter to a copy.
    chkCopyWhenFits = new QCheckBox(QStringLiteral("Copy streams that already fit"), tabGeneral);
    chkCopyWhenFits->setObjectName(QStringLiteral("chkCopyWhenFits"));
    chkCopyWhenFits->setGeometry(192, 328, 187, 22);
    chkExactCuts = new QCheckBox(QStringLiteral("Exact clip cuts"), tabGeneral);
    chkExactCuts->setObjectName(QStringLiteral("chkExactCuts"));
    chkExactCuts->setGeometry(272, 298, 105, 22);
    chkExactCuts->setChecked(true);
    // Starts checked but disabled, and follows the enabled state of Copy streams. Disabling keeps
    // the check, which GeneralValues still reads.
    chkExactCuts->setEnabled(false);
    connect(chkCopyWhenFits, &QCheckBox::toggled, chkExactCuts, &QWidget::setEnabled);
    // Adding media. The rows from 292 to 344 are kept for the batch's own
    // controls; the long caption takes two lines to fit the page.
    chkOtherTypes =
        new QCheckBox(QStringLiteral("Also accept MKV, WebM, M4V, TS, M2TS,\nMTS, FLV, 3GP, OGV, MXF"), tabGeneral);
    chkOtherTypes->setObjectName(QStringLiteral("chkOtherTypes"));
    chkOtherTypes->setGeometry(12, 352, 352, 34);
    chkSubfolders = new QCheckBox(QStringLiteral("Include subfolders"), tabGeneral);
    chkSubfolders->setObjectName(QStringLiteral("chkSubfolders"));
    chkSubfolders->setGeometry(12, 390, 150, 22);
    chkKeepTree = new QCheckBox(QStringLiteral("Keep the folder structure"), tabGeneral);
    chkKeepTree->setObjectName(QStringLiteral("chkKeepTree"));
    chkKeepTree->setGeometry(170, 390, 194, 22);
    // Without subfolders there is no structure to keep.
    chkKeepTree->setEnabled(false);
    // As with exact cuts, a disabled Keep box keeps its checked state, and that state is still
    // stored.
    connect(chkSubfolders, &QCheckBox::toggled, chkKeepTree, &QWidget::setEnabled);
}

void TSettingForm::buildProfilesTab()
{
    tabProfiles = new QWidget;
    tabProfiles->setObjectName(QStringLiteral("tabProfiles"));
    pgcSetting->addTab(tabProfiles, QStringLiteral("     Profiles     "));

    cmbProfile = new QComboBox(tabProfiles);
    cmbProfile->setObjectName(QStringLiteral("cmbProfile"));
    cmbProfile->setGeometry(8, 7, 268, 22);
    btnSaveAs = new QPushButton(QStringLiteral("&Save as..."), tabProfiles);
    btnSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
    btnSaveAs->setGeometry(282, 4, 91, 25);
    btnSaveAs->setAutoDefault(false);

    ScrollBox1 = new QScrollArea(tabProfiles);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(8, 36, 366, 373);
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The three groups stack top-aligned with no gaps; the stretch added after them keeps them at
    // the top.
    auto* stack = new QWidget;
    stack->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The group's shadow colour is taken from the dialog's own palette.
    const QColor shadow = palette().color(QPalette::Dark);
    const auto addGroup = [&](GroupHeader*& header, QPushButton*& button, ValueListEditor*& grid,
                              const QString& title) {
        auto* group = new ParameterGroup(title, shadow, 362, 160, stack);
        header = group->header();
        button = group->button();
        grid = group->grid();
        layout->addWidget(group);
        // A mouse press in any one grid refreshes all three.
        connect(grid, &ValueListEditor::MouseDown, this, &TSettingForm::RefreshAllGrids);
    };
    addGroup(panVideo, btnVideo, vleVideo, QStringLiteral("Video"));
    addGroup(panAudio, btnAudio, vleAudio, QStringLiteral("Audio"));
    addGroup(panAdvanced, btnAdvanced, vleAdvanced, QStringLiteral("Advanced"));
    layout->addStretch(1);
    ScrollBox1->setWidget(stack);
    // Parented to the dialog, so Qt deletes it with the dialog. The grids are bound to it first,
    // then given their initial rows.
    m_editedProfile = new EditedProfile(this);
    BindParameterGrids(grids(), m_editedProfile);
    m_editedProfile->setRows(InitialParameterRows());
}

PreferenceValues TSettingForm::GeneralValues() const
{
    PreferenceValues values;
    values.outputPath = edtOutputDir->text();
    // The General tab carries no profile choice, so -1 marks none.
    values.profile = -1;
    values.synMode = cmbSyn->currentIndex();
    values.autoOpenDir = chkOpenDir->isChecked();
    values.autoExit = chkExit->isChecked();
    values.autoTurnOff = chkTurnoff->isChecked();
    values.overwrite = rdbOverWrite->isChecked();
    // No item chosen is the default, one at a time.
    values.simultaneous = cmbSimultaneous->currentIndex() < 0 ? 1 : cmbSimultaneous->currentIndex();
    values.skipConverted = chkSkipConverted->isChecked();
    values.copyWhenFits = chkCopyWhenFits->isChecked();
    values.exactClipCuts = chkExactCuts->isChecked();
    values.acceptOtherTypes = chkOtherTypes->isChecked();
    values.includeSubfolders = chkSubfolders->isChecked();
    values.keepFolderStructure = chkKeepTree->isChecked();
    return values;
}

void TSettingForm::SetGeneralValues(const PreferenceValues& values)
{
    edtOutputDir->setText(values.outputPath);
    // A mode outside the list selects no item.
    cmbSyn->setCurrentIndex(values.synMode);
    chkOpenDir->setChecked(values.autoOpenDir);
    chkExit->setChecked(values.autoExit);
    chkTurnoff->setChecked(values.autoTurnOff);
    // The two radio buttons share a group; setting both keeps exactly one checked.
    rdbOverWrite->setChecked(values.overwrite);
    rdbRename->setChecked(!values.overwrite);
    // A number chosen on a machine with more cores stays what it was.
    for (int count = cmbSimultaneous->count(); count <= values.simultaneous; ++count)
        cmbSimultaneous->addItem(QString::number(count));
    cmbSimultaneous->setCurrentIndex(values.simultaneous);
    chkSkipConverted->setChecked(values.skipConverted);
    chkCopyWhenFits->setChecked(values.copyWhenFits);
    chkExactCuts->setChecked(values.exactClipCuts);
    chkOtherTypes->setChecked(values.acceptOtherTypes);
    chkSubfolders->setChecked(values.includeSubfolders);
    chkKeepTree->setChecked(values.keepFolderStructure);
}

void TSettingForm::ShowOnPage(int page)
{
    show();
    raise();
    activateWindow();
    // Shown, raised and activated first, so an already open dialog comes to the front before
    // switching to the requested page.
    pgcSetting->setCurrentIndex(page);
}

void TSettingForm::SelectProfile(int index)
{
    // An index outside the combo clears the selection. cmbProfileChange then returns at once, and
    // the grids keep what they showed.
    cmbProfile->setCurrentIndex(index >= 0 && index < cmbProfile->count() ? index : -1);
    cmbProfileChange();
}

void TSettingForm::showEvent(QShowEvent* event)
{
    // The base handling runs first. Each showing then overwrites the edit with the window's
    // current folder, dropping a folder changed earlier but never confirmed by OK.
    OwnedDialog::showEvent(event);
    // The edit is a working copy of the folder in use, fresh at each showing.
    if (m_context.outputFolder)
        edtOutputDir->setText(m_context.outputFolder());
}

void TSettingForm::btnOKClick()
{
    // Emitted before the file is written, so the window takes the folder even if the write below
    // fails.
    emit OutputFolderChosen(edtOutputDir->text());
    try {
        TNewInifile ini(m_context.preferencesFile);
        WriteGeneralValues(ini, GeneralValues());
        ini.Free();
    } catch (const IniFileError& error) {
        ReportWriteFailure(this, error.path(), error.reason());
    }
    SaveProfileHalf();
    close();
}

void TSettingForm::SaveProfileHalf()
{
    try {
        // A write failure is reported here, and the ProfileSaved signal below still follows.
        SaveProfileEdits(this, grids(), m_context.profileFolder, m_context.userProfileFolder,
                         cmbProfile->currentText());
    } catch (const IniFileError& error) {
        ReportWriteFailure(this, error.path(), error.reason());
    }
    // Told even when nothing was written: a window showing the same name
    // reloads it all the same, discarding its own unsaved choices.
    emit ProfileSaved(cmbProfile->currentText());
}

void TSettingForm::btnCancelClick()
{
    close();
}

void TSettingForm::btnDefaultClick()
{
    const QMessageBox::StandardButton answer = Desktop::current().message(
        this, Desktop::Icon::Question, QStringLiteral("Load Default"),
        QStringLiteral("Are you sure to load the default preferences?"), QMessageBox::Yes | QMessageBox::No);
    // Anything but Yes, including closing the question box, leaves the tab as it is.
    if (answer != QMessageBox::Yes)
        return;
    try {
        TNewInifile ini(m_context.preferencesFile);
        // Only fields whose control actually changes take the defaults into Preferences, through
        // the connections made in FollowPreferences. The output folder changes only the edit,
        // which OK writes later.
        SetGeneralValues(ReadPreferenceValues(ini, PreferenceSection::Default, m_context.defaultOutputFolder, 0));
        ini.FreeAfterReading();
    } catch (const IniFileError& error) {
        // On a read failure no control is touched, as the message tells.
        ReportReadFailure(this, error.path(), error.reason(), QStringLiteral("The settings are unchanged."));
    }
}

void TSettingForm::sbtnBrowseClick()
{
    QString folder;
    // A cancelled folder choice leaves the edit as it was.
    if (Desktop::current().browseForFolder(this, QStringLiteral("Select the output directory."), &folder))
        edtOutputDir->setText(AppendSeparator(folder));
}

void TSettingForm::cmbProfileChange()
{
    const QString path = ProfilePathIn(m_context.profileFolder, m_context.userProfileFolder, cmbProfile->currentText());
    // With no selection the name is empty, so the path is worked out but never used. A missing
    // profile file is passed over silently.
    if (cmbProfile->currentIndex() < 0 || !IsProfileThere(path))
        return;
    try {
        // Both kinds of failure are reported in the loading wording, and the dialog stays open.
        m_editedProfile->load(path);
    } catch (const ProfileError& error) {
        ReportProfileError(this, error);
    } catch (const IniFileError& error) {
        ReportUnreadableProfile(this, error);
    }
}

void TSettingForm::btnSaveAsClick()
{
    // Saves the grids' values as a copy under a new name, through SaveProfileCopy; nothing else on
    // the dialog is changed.
    SaveProfileCopy(this, grids(), m_context.profileFolder, m_context.userProfileFolder, cmbProfile->currentText());
}

void TSettingForm::RefreshAllGrids()
{
    // Refreshes all three grids in one call.
    for (ValueListEditor* grid : {vleVideo, vleAudio, vleAdvanced})
        grid->Refresh();
}
