#pragma once

#include "core/conversion/Intake.h"

#include <QString>
#include <QStringList>

class Preferences;

// The media types accepted while "Also accept …" is off, in the three forms
// the routes that add files need: extensions, a folder mask and the open
// dialog's filter.
struct AcceptedTypes {
    QStringList extensions;
    QString mask;
    QString openDialogFilter;
};

// What the preferences say about adding media, as the routes that add
// files need it: the accepted types in their three forms and how a folder
// is read.
struct AddingChoices {
    QStringList extensions;
    QString mask;
    QString openDialogFilter;
    bool includeSubfolders = false;
    bool keepFolderStructure = false;
};

// The choices the preferences make. With every preference off, the
// `standard` accepted types.
AddingChoices CurrentAddingChoices(const Preferences& preferences, const AcceptedTypes& standard);

// What the intake takes by these choices.
IntakeRules RulesOf(const AddingChoices& choices);
