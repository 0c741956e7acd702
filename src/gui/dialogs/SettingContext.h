#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Preferences;

// What the settings dialog needs of the program around it, given once when
// it is created: where the preferences and the profiles lie, the catalogue
// in the main window's order, and a way to ask for the output folder the
// main window uses at the moment the dialog is shown. The General tab edits
// the program's preferences, which must outlive the dialog.
struct SettingContext {
    QString defaultOutputFolder; // the output folder when none is stored
    QString preferencesFile;
    QString profileFolder;     // the shipped profiles
    QString userProfileFolder; // where the user's are saved: profileFolder itself when portable
    QStringList profileNames;
    std::function<QString()> outputFolder;
    Preferences* preferences = nullptr;
};
