#pragma once

#include <QString>

// Where the program finds its own files and keeps the user's. A portable
// program directory (the build's bin/, an unpacked copy) holds everything,
// the user's files included, as it always has. An installed one
// (<prefix>/lib/framewright/, or any folder this user cannot write to) is
// left alone: preferences, the queue and the profiles saved with "Save as..."
// go to the user's own configuration and data folders instead.
struct AppPaths {
    QString programDirectory; // ends in a separator
    QString encoderPath;
    QString preferencesFile;      // the task queue is kept beside it
    QString shippedProfileFolder; // ends in a separator
    // Where the user's profiles are saved; the shipped folder itself when
    // the program directory is portable. Ends in a separator.
    QString userProfileFolder;
    // The output folder while the preferences name none: the program
    // directory when portable, a folder of the user's otherwise.
    QString defaultOutputFolder;
    bool portable = true;
};

// True when `programDirectory` is laid out as an installation puts it:
// a folder "framewright" in a folder "lib". Such a directory belongs to the
// system even where this user (root, say) could write to it.
bool IsInstalledLayout(const QString& programDirectory);

// The paths for a program directory (ending in a separator) whose
// writability is already known. The user folders (`userConfigFolder` for
// preferences and queue, `userDataFolder` for profiles, `userOutputFolder`
// for conversions) are used only when the directory is not portable; they
// may be given with or without a final separator.
AppPaths AppPathsFor(const QString& programDirectory, bool programDirectoryWritable, const QString& userConfigFolder,
                     const QString& userDataFolder, const QString& userOutputFolder);

// The paths of the running program, from its own (resolved) file path: the
// directory's writability is asked of the file system, and the user folders
// come from QStandardPaths under the name "framewright" (one place for the
// window and the headless program alike), created when they are needed.
AppPaths LocateAppPaths(const QString& programFilePath);
