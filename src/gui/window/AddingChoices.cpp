#include "gui/window/AddingChoices.h"

#include "core/storage/Preferences.h"
#include "core/tasks/InputFiles.h"
#include "core/tasks/MediaNames.h"
#include "gui/window/TMainForm.h"

AddingChoices CurrentAddingChoices(const TMainForm& form)
{
    const PreferenceValues& values = form.Prefs->values();
    AddingChoices choices;
    if (values.acceptOtherTypes) {
        choices.extensions = InputExtensions(true);
        choices.mask = InputMask(true);
        choices.openDialogFilter = OpenDialogFilterText(true);
    } else {
        choices.extensions = form.InputExtensions;
        choices.mask = form.InputMask;
        choices.openDialogFilter = form.OpenDialogFilter;
    }
    choices.includeSubfolders = values.includeSubfolders;
    choices.keepFolderStructure = values.keepFolderStructure;
    return choices;
}

FolderFiles ListFolderFiles(const QString& folder, const AddingChoices& choices)
{
    FolderFiles listed;
    if (!choices.includeSubfolders) {
        listed.files = AcceptedFilesIn(folder, choices.mask);
        return listed;
    }
    for (const FoundFile& found : AcceptedFilesInTree(folder, choices.mask)) {
        listed.files.append(found.path);
        if (choices.keepFolderStructure && !found.subfolder.isEmpty() && !listed.subfolders.contains(found.path))
            listed.subfolders.insert(found.path, found.subfolder);
    }
    return listed;
}
