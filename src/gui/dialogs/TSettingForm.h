#pragma once

#include "core/storage/PreferenceValues.h"
#include "gui/dialogs/OwnedDialog.h"
#include "gui/dialogs/SettingContext.h"
#include "gui/widgets/ParameterGrids.h"

class EditedProfile;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class GroupHeader;
class ValueListEditor;

// The settings dialog: the program's preferences on its General tab, each
// taken into use as it is changed, and the stored values of the profiles
// on its Profiles tab. Created once. It tells the window it was opened from
// what OK changed through its signals.
class TSettingForm final : public OwnedDialog
{
    Q_OBJECT

public:
    // `owner` is disabled while the dialog is shown.
    TSettingForm(QWidget* owner, SettingContext context);

    QTabWidget* pgcSetting = nullptr;
    QWidget* tabGeneral = nullptr;
    QWidget* tabProfiles = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    QLineEdit* edtOutputDir = nullptr;
    QToolButton* sbtnBrowse = nullptr;
    QComboBox* cmbSyn = nullptr;
    QCheckBox* chkOpenDir = nullptr;
    QCheckBox* chkExit = nullptr;
    QCheckBox* chkTurnoff = nullptr;
    QGroupBox* gpbOverWrite = nullptr;
    QRadioButton* rdbOverWrite = nullptr;
    QRadioButton* rdbRename = nullptr;
    // "Auto" (item 0), then 1, 2, ... conversions at once: the item's index
    // is the stored value.
    QComboBox* cmbSimultaneous = nullptr;
    QCheckBox* chkSkipConverted = nullptr;
    // Below the room left for the conversion controls of the batch.
    QCheckBox* chkOtherTypes = nullptr;
    QCheckBox* chkSubfolders = nullptr;
    QCheckBox* chkKeepTree = nullptr;

    QComboBox* cmbProfile = nullptr;
    QPushButton* btnSaveAs = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    GroupHeader* panVideo = nullptr;
    QPushButton* btnVideo = nullptr;
    ValueListEditor* vleVideo = nullptr;
    GroupHeader* panAudio = nullptr;
    QPushButton* btnAudio = nullptr;
    ValueListEditor* vleAudio = nullptr;
    GroupHeader* panAdvanced = nullptr;
    QPushButton* btnAdvanced = nullptr;
    ValueListEditor* vleAdvanced = nullptr;

    ParameterGrids grids() const { return {vleVideo, vleAudio, vleAdvanced}; }

    // The General tab as it stands, with its working copy of the output
    // folder; it holds no profile (-1).
    PreferenceValues GeneralValues() const;
    // Shows the values on the General tab; the profile is not among them.
    void SetGeneralValues(const PreferenceValues& values);

    // Shows the dialog on page 0 (General) or 1 (Profiles).
    void ShowOnPage(int page);
    // Selects the profile at `index` in the dialog's combo and loads it.
    void SelectProfile(int index);

public slots:
    void btnOKClick();
    void btnCancelClick();
    void btnDefaultClick();
    void sbtnBrowseClick();
    void cmbProfileChange();
    void btnSaveAsClick();
    void RefreshAllGrids();

signals:
    // OK: the output folder the window is to convert into from now on.
    void OutputFolderChosen(const QString& folder);
    // OK has written the Profiles tab's values into the profile of this name
    // (when its file exists), so a window showing it is to reload it.
    void ProfileSaved(const QString& profileName);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildGeneralTab();
    void buildProfilesTab();
    void FollowPreferences();
    void SaveProfileHalf();

    SettingContext m_context;
    // Set while a choice made here is taken into the preferences.
    bool m_takingChoice = false;
    // The profile chosen here, as its grids show and edit it; saved to its
    // file, never converted with.
    EditedProfile* m_editedProfile = nullptr;
};
