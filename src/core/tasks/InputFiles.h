#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the paths given to a program on its command line come to: the
// files to add, in the order they were named, and the entries that were
// passed over and why.
struct CommandLineInputs {
    QStringList files;
    QStringList missing;     // entries that name no file or folder
    QStringList notAccepted; // files whose type is not among the accepted ones
    QStringList notRegular;  // pipes, devices and sockets (links followed)
    // Named files of a type that is not among the accepted ones, taken into
    // `files` all the same when the gathering asks for it: whoever converts
    // them is to check first that they are media at all.
    QStringList unchecked;
    // For a file found in a subfolder of a named folder, that subfolder
    // relative to the named folder ("a/b"); the first finding of a file
    // counts. Files directly inside a named folder, and named files, have
    // no entry.
    QHash<QString, QString> subfolders;
};

// A file found by listing a folder, with the folder it was found in
// relative to the listed one: empty for a file directly inside it, "a/b"
// for one in its subfolder a, there in b.
struct FoundFile {
    QString path;
    QString subfolder;
};

// The entries are the arguments, or, when the first one is a list file
// (extension ".tmp" in any case), that file's lines and nothing else. An
// existing regular file is taken when its extension is one of `extensions`;
// an existing folder gives its accepted files (AcceptedFilesIn). A list file
// that cannot be read lists nothing.
struct InputGathering {
    // A folder gives the accepted files of its whole tree (AcceptedFilesInTree).
    bool recursive = false;
    // A named regular file of a type that is not accepted is taken (and
    // listed as unchecked) rather than passed over.
    bool takeAnyNamedFile = false;
};
CommandLineInputs GatherCommandLineInputs(const QStringList& arguments, const QStringList& extensions,
                                          const QString& inputMask, const InputGathering& how = {});

// The files directly inside a folder whose names match one of the patterns
// of `inputMask` ("*.avi;*.mpg;…"), letter case ignored, hidden and system
// files left out, sorted by name without regard to case, each with the
// folder's path. Only regular files, after links are followed: a pipe
// would keep whoever reads it waiting for ever, and a device is no video.
QStringList AcceptedFilesIn(const QString& folder, const QString& inputMask);

// The accepted files of a folder and of all its subfolders: those directly
// inside a folder first, in AcceptedFilesIn's order, then its subfolders one
// after another in name order (letter case ignored), each read whole before
// the next. Hidden folders are not entered. A folder that links lead to more
// than once (a link back up the tree, two links to one place) is read the
// first time only, so a loop of links ends.
QList<FoundFile> AcceptedFilesInTree(const QString& folder, const QString& inputMask);

// How a folder given to the list is read: the patterns its files are
// matched with ("*.avi;*.mpg;…"), whether its subfolders are read too, and
// whether a file found in one keeps that subfolder for its output.
struct FolderReading {
    QString mask;
    bool includeSubfolders = false;
    bool keepFolderStructure = false;
};

// The files of a folder to add, and the output subfolder of those found
// below it when the folder structure is kept.
struct FolderFiles {
    QStringList files;
    QHash<QString, QString> subfolders;
};
// Its files directly inside it (AcceptedFilesIn), or with its subfolders
// those of its whole tree (AcceptedFilesInTree).
FolderFiles ListFolderFiles(const QString& folder, const FolderReading& how);

// A subfolder text that may be put under an output folder: relative, each
// of its parts a name (no empty part, no "." or ".."). The empty text, no
// subfolder at all, is one.
bool IsPlainSubfolder(const QString& subfolder);

// The paths in their order, each one only the first time it appears (exact
// comparison).
QStringList WithoutRepeats(const QStringList& paths);
