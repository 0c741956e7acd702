#include "gui/window/AddingChoices.h"

#include "core/storage/Preferences.h"
#include "core/tasks/InputFiles.h"
#include "core/tasks/MediaNames.h"

AddingChoices CurrentAddingChoices(const Preferences& preferences, const AcceptedTypes& standard)
{
    const PreferenceValues& values = preferences.values();
    AddingChoices choices;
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
