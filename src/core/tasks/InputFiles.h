#pragma once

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
};

// The entries are the arguments, or, when the first one is a list file
// (extension ".tmp" in any case), that file's lines and nothing else. An
// existing regular file is taken when its extension is one of `extensions`;
// an existing folder gives its accepted files (AcceptedFilesIn). A list file
// that cannot be read lists nothing.
CommandLineInputs GatherCommandLineInputs(const QStringList& arguments, const QStringList& extensions,
                                          const QString& inputMask);

// The files directly inside a folder whose names match one of the patterns
// of `inputMask` ("*.avi;*.mpg;…"), letter case ignored, hidden and system
// files left out, sorted by name without regard to case, each with the
// folder's path. Only regular files, after links are followed: a pipe
// would keep whoever reads it waiting for ever, and a device is no video.
QStringList AcceptedFilesIn(const QString& folder, const QString& inputMask);

// The paths in their order, each one only the first time it appears (exact
// comparison).
QStringList WithoutRepeats(const QStringList& paths);
