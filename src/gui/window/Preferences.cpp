/*
 * Moves preferences between the preferences file and the main window and settings dialog, and
 * tells the user when the file cannot be read or written. Reading wraps a TNewInifile in a try
 * block and takes a default for every missing key. Each read or write failure arrives as an
 * IniFileError, which carries the path and the reason shown in the message. Saving writes the
 * profile index, then the dialog's General tab, then the main window's folder over the dialog's,
 * so the order of those writes decides which folder is kept.
 */
#include "gui/window/Preferences.h"

#include "gui/window/TMainForm.h"
#include "gui/platform/Desktop.h"
#include "core/storage/TNewInifile.h"
#include "gui/dialogs/TSettingForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>

namespace {

const QString kMain = QStringLiteral("Main");

// The output folder and the profile of the stored preferences into the main
// window; an empty store gives the defaults.
void ApplyMainPreferences(TMainForm& form, const TNewInifile& ini)
{
    // With no "Output Path" key, the program's own folder is used.
    form.edtOutputdir->setText(ini.ReadString(kMain, QStringLiteral("Output Path"), form.ProgramDirectory));
    // With no profiles, the stored index is not read and no profile is loaded.
    if (form.cmbProfile->count() > 0) {
        const int profile = ini.ReadInteger(kMain, QStringLiteral("Profile"), 0);
        // An index outside the list, such as 5 with three profiles, selects nothing (-1) rather
        // than being clamped.
        form.cmbProfile->setCurrentIndex(profile >= 0 && profile < form.cmbProfile->count() ? profile : -1);
        // setCurrentIndex does not emit activated, so the profile is loaded by calling this
        // directly.
        form.cmbProfileChange();
    }
}

} // namespace

QString ReadVersionText(const QString& preferencesFile)
{
    // The fallback covers a missing key and an unreadable file alike.
    const QString fallback = QStringLiteral("3.0");
    try {
        TNewInifile ini(preferencesFile);
        const QString version = ini.ReadString(kMain, QStringLiteral("Version"), fallback);
        ini.FreeAfterReading();
        return version;
    } catch (const IniFileError&) {
        return fallback;
    }
}

void ReportWriteFailure(QWidget* owner, const QString& path, const QString& reason)
{
    Desktop::current().message(owner, Desktop::Icon::Warning, QStringLiteral("Cannot save"),
                               QStringLiteral("\"%1\" could not be written: %2\nThe file keeps its earlier content.")
                                   .arg(QDir::toNativeSeparators(path), reason),
                               QMessageBox::Ok);
}

void ReportReadFailure(QWidget* owner, const QString& path, const QString& reason, const QString& outcome)
{
    Desktop::current().message(owner, Desktop::Icon::Warning, QStringLiteral("Cannot read"),
                               QStringLiteral("\"%1\" could not be read: %2\n%3")
                                   .arg(QDir::toNativeSeparators(path), reason, outcome),
                               QMessageBox::Ok);
}

void LoadGeneralTab(TSettingForm& dialog, const TNewInifile& ini, const QString& section, bool openDirDefault)
{
    const QString programDirectory = dialog.mainForm()->ProgramDirectory;
    dialog.edtOutputDir->setText(ini.ReadString(section, QStringLiteral("Output Path"), programDirectory));
    const int syn = ini.ReadInteger(section, QStringLiteral("Syn Mode"), 0);
    // The same range rule as the profile: an out-of-range mode leaves the box with no selection.
    dialog.cmbSyn->setCurrentIndex(syn >= 0 && syn < dialog.cmbSyn->count() ? syn : -1);
    dialog.chkOpenDir->setChecked(ini.ReadBool(section, QStringLiteral("Auto Open Dir"), openDirDefault));
    dialog.chkExit->setChecked(ini.ReadBool(section, QStringLiteral("Auto Exit"), false));
    dialog.chkTurnoff->setChecked(ini.ReadBool(section, QStringLiteral("Auto Turn Off"), false));
    // The two radio buttons share a group; setting both keeps exactly one checked.
    const bool overwrite = ini.ReadBool(section, QStringLiteral("Overwrite"), true);
    dialog.rdbOverWrite->setChecked(overwrite);
    dialog.rdbRename->setChecked(!overwrite);
}

void SaveGeneralTab(const TSettingForm& dialog, TNewInifile& ini)
{
    ini.WriteString(kMain, QStringLiteral("Output Path"), dialog.edtOutputDir->text());
    // A box with no selection stores -1, which reads back as out of range and again selects
    // nothing.
    ini.WriteInteger(kMain, QStringLiteral("Syn Mode"), dialog.cmbSyn->currentIndex());
    ini.WriteBool(kMain, QStringLiteral("Auto Open Dir"), dialog.chkOpenDir->isChecked());
    ini.WriteBool(kMain, QStringLiteral("Auto Exit"), dialog.chkExit->isChecked());
    ini.WriteBool(kMain, QStringLiteral("Auto Turn Off"), dialog.chkTurnoff->isChecked());
    ini.WriteBool(kMain, QStringLiteral("Overwrite"), dialog.rdbOverWrite->isChecked());
}

void LoadMainPreferences(TMainForm& form)
{
    try {
        TNewInifile ini(form.PreferencesFile);
        ApplyMainPreferences(form, ini);
        ini.FreeAfterReading();
    } catch (const IniFileError& error) {
        // A file that cannot be read (a folder in its place, no permission)
        // counts as no file at all, and the user learns why.
        ReportReadFailure(&form, error.path(), error.reason(), QStringLiteral("The default preferences are used."));
        // ApplyMainPreferences runs in both branches, so the window always gets a folder, and it
        // gets a profile whenever profiles exist.
        ApplyMainPreferences(form, TNewInifile(QString()));
    }
}

void SaveMainPreferences(TMainForm& form)
{
    try {
        TNewInifile ini(form.PreferencesFile);
        ini.WriteInteger(kMain, QStringLiteral("Profile"), form.cmbProfile->currentIndex());
        // SettingForm must already exist here, because it is dereferenced without a check, and
        // settingForm() builds it only on first use.
        SaveGeneralTab(*form.SettingForm, ini);
        // The dialog's folder is only its working copy, refreshed when it is
        // shown; the folder in use is the one in the main window.
        ini.WriteString(kMain, QStringLiteral("Output Path"), form.edtOutputdir->text());
        ini.Free();
    } catch (const IniFileError& error) {
        // The message tells the user that the file keeps its earlier content.
        ReportWriteFailure(&form, error.path(), error.reason());
    }
}
