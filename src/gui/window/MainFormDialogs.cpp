// TMainForm's dialogs, each made the first time it is wanted: the window
// shows sooner without them, and a session that never opens one never
// builds it.
#include "gui/window/TMainForm.h"

#include "core/product/ProgramInfo.h"
#include "gui/dialogs/TAboutForm.h"
#include "gui/dialogs/TLogForm.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/dialogs/TSizeForm.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/CustomVideoSize.h"
#include "gui/window/OutputSettingsPanel.h"
#include "gui/window/ProfilePanel.h"

#include <QComboBox>
#include <QLineEdit>

TSettingForm* TMainForm::settingForm()
{
    if (SettingForm)
        return SettingForm;
    QComboBox* profiles = Settings->profileBox();
    QStringList profileNames;
    for (int i = 0; i < profiles->count(); ++i)
        profileNames.append(profiles->itemText(i));
    QLineEdit* folder = Settings->outputFolderBox();
    SettingForm = new TSettingForm(this, {DefaultOutputFolder, PreferencesFile, ProfileFolder, UserProfileFolder,
                                          profileNames, [folder] { return folder->text(); }, Prefs});
    connect(SettingForm, &TSettingForm::OutputFolderChosen, folder, &QLineEdit::setText);
    connect(SettingForm, &TSettingForm::ProfileSaved, this, [this, profiles](const QString& profileName) {
        // Only the same profile reloads: choosing another one in the dialog
        // never changes this window's selection.
        if (profiles->currentText() == profileName)
            cmbProfileChange();
    });
    return SettingForm;
}

TSizeForm* TMainForm::sizeForm()
{
    if (SizeForm)
        return SizeForm;
    ValueListEditor* video = Groups->grids().video;
    SizeForm = new TSizeForm(this);
    connect(SizeForm, &TSizeForm::SizeChosen, this, [video](const QString& size) { PutCustomSize(*video, size); });
    connect(SizeForm, &TSizeForm::Closed, this, [video] { LeaveCustomSize(*video); });
    return SizeForm;
}

TAboutForm* TMainForm::aboutForm()
{
    if (!AboutForm)
        AboutForm = new TAboutForm(this, TheProgramInfo(), VersionText);
    return AboutForm;
}

TLogForm* TMainForm::logForm()
{
    if (!LogForm)
        LogForm = new TLogForm(this);
    return LogForm;
}
