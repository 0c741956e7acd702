#include "gui/window/WindowPreferences.h"

#include "core/storage/PreferenceValues.h"
#include "core/storage/Preferences.h"
#include "core/storage/TNewInifile.h"
#include "gui/dialogs/FileReport.h"
#include "gui/window/OutputSettingsPanel.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QLineEdit>
#include <QTimer>

namespace {

// The output folder and the profile of the stored preferences into the main
// window; an empty store gives the defaults.
void ApplyMainPreferences(const MainPreferenceFile& file, const OutputSettingsPanel& panel,
                          const std::function<void()>& profileChosen, const TNewInifile& ini)
{
    const PreferenceValues values =
        ReadPreferenceValues(ini, PreferenceSection::Main, file.defaultOutputFolder, panel.profileBox()->count());
    panel.outputFolderBox()->setText(values.outputPath);
    // Selecting by index does not run the change handler; it runs even when
    // the stored profile is outside the list and nothing is selected.
    if (panel.profileBox()->count() > 0) {
        panel.profileBox()->setCurrentIndex(values.profile);
        profileChosen();
    }
}

} // namespace

void LoadGeneralPreferences(Preferences& preferences, const QString& preferencesFile,
                            const QString& defaultOutputFolder, int profileCount)
{
    try {
        TNewInifile ini(preferencesFile);
        preferences.load(ini, defaultOutputFolder, profileCount);
        ini.FreeAfterReading();
    } catch (const IniFileError&) {
        PreferenceValues untouched = preferences.values();
        untouched.synMode = -1;
        untouched.autoOpenDir = false;
        untouched.autoExit = false;
        untouched.autoTurnOff = false;
        untouched.overwrite = true;
        preferences.setValues(untouched);
    }
}

QString ReadVersionText(const QString& preferencesFile)
{
    const QString fallback = QStringLiteral("3.0");
    try {
        TNewInifile ini(preferencesFile);
        const QString version = ini.ReadString(QStringLiteral("Main"), QStringLiteral("Version"), fallback);
        ini.FreeAfterReading();
        return version;
    } catch (const IniFileError&) {
        return fallback;
    }
}

void LoadMainPreferences(QWidget* owner, const MainPreferenceFile& file, const OutputSettingsPanel& panel,
                         const std::function<void()>& profileChosen)
{
    try {
        TNewInifile ini(file.preferencesFile);
        ApplyMainPreferences(file, panel, profileChosen, ini);
        ini.FreeAfterReading();
    } catch (const IniFileError& error) {
        // A file that cannot be read (a folder in its place, no permission)
        // counts as no file at all, and the user learns why.
        ReportReadFailure(owner, error.path(), error.reason(), QStringLiteral("The default preferences are used."));
        ApplyMainPreferences(file, panel, profileChosen, TNewInifile(QString()));
    }
}

namespace {

// Throws IniFileError when the file cannot be written.
void WriteMainPreferences(const Preferences& preferences, const MainPreferenceFile& file,
                          const OutputSettingsPanel& panel)
{
    // The folder and the profile in use are the main window's; the
    // dialog's folder is only its working copy, refreshed when it is shown.
    PreferenceValues values = preferences.values();
    values.outputPath = panel.outputFolderBox()->text();
    values.profile = panel.profileBox()->currentIndex();
    TNewInifile ini(file.preferencesFile);
    WritePreferenceValues(ini, values);
    ini.Free();
}

} // namespace

void SaveMainPreferences(QWidget* owner, const Preferences& preferences, const MainPreferenceFile& file,
                         const OutputSettingsPanel& panel)
{
    try {
        WriteMainPreferences(preferences, file, panel);
    } catch (const IniFileError& error) {
        ReportWriteFailure(owner, error.path(), error.reason());
    }
}

void KeepMainPreferences(const Preferences& preferences, const MainPreferenceFile& file,
                         const OutputSettingsPanel& panel)
{
    try {
        WriteMainPreferences(preferences, file, panel);
    } catch (const IniFileError& error) {
        qWarning().noquote() << "The preferences could not be saved to" << QDir::toNativeSeparators(error.path()) << ":"
                             << error.reason();
    }
}

QTimer* FollowMainPreferences(QObject* owner, Preferences& preferences, const MainPreferenceFile& file,
                              const OutputSettingsPanel& panel, const bool& loaded)
{
    auto* keep = new QTimer(owner);
    keep->setSingleShot(true);
    keep->setInterval(500);
    QObject::connect(keep, &QTimer::timeout, owner,
                     [&preferences, file, &panel] { KeepMainPreferences(preferences, file, panel); });
    QLineEdit* folder = panel.outputFolderBox();
    QComboBox* profiles = panel.profileBox();
    QObject::connect(folder, &QLineEdit::textChanged, &preferences, [&preferences, keep, &loaded](const QString& text) {
        preferences.set(&PreferenceValues::outputPath, text);
        if (loaded)
            keep->start();
    });
    QObject::connect(profiles, qOverload<int>(&QComboBox::currentIndexChanged), &preferences,
                     [&preferences, keep, &loaded](int profile) {
                         preferences.set(&PreferenceValues::profile, profile);
                         if (loaded)
                             keep->start();
                     });
    preferences.set(&PreferenceValues::outputPath, folder->text());
    preferences.set(&PreferenceValues::profile, profiles->currentIndex());
    return keep;
}
