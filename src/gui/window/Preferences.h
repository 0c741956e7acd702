#pragma once

#include <QString>

class TMainForm;

// The version text kept in the preferences file, "3.0" when there is none.
QString ReadVersionText(const QString& preferencesFile);

// The main window's half of the preferences: the output folder and the
// profile, restored when the window is first shown and saved, with the
// settings dialog's General tab, when it closes.
void LoadMainPreferences(TMainForm& form);
void SaveMainPreferences(TMainForm& form);
