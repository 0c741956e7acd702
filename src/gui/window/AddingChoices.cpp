/*
 * Works out from the preferences which media files the routes that add files take and how they
 * read a folder, then turns those choices into the intake's rules.
 */
#include "gui/window/AddingChoices.h"

#include "core/storage/Preferences.h"
#include "core/tasks/MediaNames.h"

AddingChoices CurrentAddingChoices(const Preferences& preferences, const AcceptedTypes& standard)
{
    const PreferenceValues& values = preferences.values();
    AddingChoices choices;
    // With this preference on, the three forms come from the input helpers called with true, in
    // place of the standard ones passed in.
    if (values.acceptOtherTypes) {
        choices.extensions = InputExtensions(true);
        choices.mask = InputMask(true);
        choices.openDialogFilter = OpenDialogFilterText(true);
    } else {
        choices.extensions = standard.extensions;
        choices.mask = standard.mask;
        choices.openDialogFilter = standard.openDialogFilter;
    }
    choices.includeSubfolders = values.includeSubfolders;
    choices.keepFolderStructure = values.keepFolderStructure;
    return choices;
}

IntakeRules RulesOf(const AddingChoices& choices)
{
    return {choices.extensions, {choices.mask, choices.includeSubfolders, choices.keepFolderStructure}};
}
