#pragma once

#include <QString>

class Preferences;
class TMainForm;

// The version text kept in the preferences file, "3.0" when there is none.
QString ReadVersionText(const QString& preferencesFile);

// The settings of the General tab from the preferences file into the
// program's preferences, as the program starts. An unreadable file leaves
// them as an untouched settings dialog has them: no synchronization mode,
// nothing done at the end of a batch, outputs overwritten.
void LoadGeneralPreferences(Preferences& preferences, const QString& preferencesFile,
                            const QString& defaultOutputFolder, int profileCount);

// The main window's half of the preferences: the output folder and the
// profile, restored when the window is first shown and saved, with the
// settings dialog's General tab, when it closes.
void LoadMainPreferences(TMainForm& form);
void SaveMainPreferences(TMainForm& form);
