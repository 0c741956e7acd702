#pragma once

#include <QString>

#include <functional>

class Preferences;
class OutputSettingsPanel;
class QObject;
class QTimer;
class QWidget;

// The version text kept in the preferences file, "3.0" when there is none.
QString ReadVersionText(const QString& preferencesFile);

// The settings of the General tab from the preferences file into the
// program's preferences, as the program starts. An unreadable file leaves
// them as an untouched settings dialog has them: no synchronization mode,
// nothing done at the end of a batch, outputs overwritten.
void LoadGeneralPreferences(Preferences& preferences, const QString& preferencesFile,
                            const QString& defaultOutputFolder, int profileCount);

// The main window's half of the preferences: the output folder and the
// profile of its settings panel, restored when the window is first shown
// and saved, with the settings dialog's General tab, when it closes. What
// is wrong with the file is told over `owner`.
struct MainPreferenceFile {
    QString preferencesFile;
    QString defaultOutputFolder;
};
// `profileChosen` loads the profile selected, as choosing it would.
void LoadMainPreferences(QWidget* owner, const MainPreferenceFile& file, const OutputSettingsPanel& panel,
                         const std::function<void()>& profileChosen);
void SaveMainPreferences(QWidget* owner, const Preferences& preferences, const MainPreferenceFile& file,
                         const OutputSettingsPanel& panel);
// Saves them as they change, so that a crash keeps them too. A failure is
// logged only: the window saves again, and tells, when it closes.
void KeepMainPreferences(const Preferences& preferences, const MainPreferenceFile& file,
                         const OutputSettingsPanel& panel);
// Keeps the panel's folder and profile in `preferences` as they change
// and, once `loaded` says the stored ones are in the panel, saves them a
// moment later (KeepMainPreferences). The timer that waits for that moment
// is returned, a child of `owner`; stopping it drops the save to come.
QTimer* FollowMainPreferences(QObject* owner, Preferences& preferences, const MainPreferenceFile& file,
                              const OutputSettingsPanel& panel, const bool& loaded);
