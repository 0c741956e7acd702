#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class TMainForm;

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

// The choices of the window's preferences. With every preference off, the
// window's own accepted types.
AddingChoices CurrentAddingChoices(const TMainForm& form);

// The files of a folder to add, and the output subfolder of those found
// below it when the folder structure is kept.
struct FolderFiles {
    QStringList files;
    QHash<QString, QString> subfolders;
};
FolderFiles ListFolderFiles(const QString& folder, const AddingChoices& choices);
