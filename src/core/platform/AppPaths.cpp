/*
 * Decides where the program reads its own files and keeps the user's. AppPathsFor derives every
 * path from the program directory, whether that directory can be written, and three user folders.
 * LocateAppPaths gathers those inputs from the running system, then creates the user folders that
 * a non-portable layout writes into. A directory counts as portable only when it is writable and
 * not laid out under lib/framewright.
 */
#include "core/platform/AppPaths.h"

#include "core/platform/PathRules.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Used both by the installed-layout test and as the name of each per-user folder under the
// standard locations.
const QString kFolderName = QStringLiteral("framewright");

QString userFolder(QStandardPaths::StandardLocation location)
{
    return AppendSeparator(QStandardPaths::writableLocation(location) + u'/' + kFolderName);
}

// The user's videos folder when there is one, else the home folder: both
// are places a user expects converted files to appear and can write to.
QString userOutputFolder()
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (!videos.isEmpty() && QFileInfo(videos).isDir())
        return videos;
    return QDir::homePath();
}

} // namespace

// Separators are turned to "/" and the path is cleaned first, which also drops a trailing
// separator. So "C:\x\lib\framewright\" and "/usr/lib/framewright/" both match.
bool IsInstalledLayout(const QString& programDirectory)
{
    const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(programDirectory));
    return cleaned.endsWith(QStringLiteral("/lib/") + kFolderName);
}

AppPaths AppPathsFor(const QString& programDirectory, bool programDirectoryWritable, const QString& userConfigFolder,
                     const QString& userDataFolder, const QString& userOutputFolder)
{
    AppPaths paths;
    paths.programDirectory = programDirectory;
    paths.encoderPath = programDirectory + QStringLiteral("wmaspi.dll");
    paths.shippedProfileFolder = programDirectory + QStringLiteral("Profiles") + QDir::separator();
    // A writable directory still counts as installed when it is laid out like one, so a copy run
    // by root keeps the user's files out of it.
    paths.portable = programDirectoryWritable && !IsInstalledLayout(programDirectory);

    // programDirectory already ends in a separator; the user folders may not, so only they pass
    // through AppendSeparator.
    const QString settingsFolder = paths.portable ? programDirectory : AppendSeparator(userConfigFolder);
    paths.preferencesFile = settingsFolder + QStringLiteral("Preferences.ini");
    paths.userProfileFolder = paths.portable
                                  ? paths.shippedProfileFolder
                                  : AppendSeparator(userDataFolder) + QStringLiteral("Profiles") + QDir::separator();
    paths.defaultOutputFolder = paths.portable ? programDirectory : AppendSeparator(userOutputFolder);
    return paths;
}

AppPaths LocateAppPaths(const QString& programFilePath)
{
    const QString programDirectory = ProgramDirectoryOf(programFilePath);
    const AppPaths paths = AppPathsFor(programDirectory, QFileInfo(programDirectory).isWritable(),
                                       userFolder(QStandardPaths::GenericConfigLocation),
                                       userFolder(QStandardPaths::GenericDataLocation), userOutputFolder());
    // The files written later (preferences, the queue beside them, saved
    // profiles) expect their folders to exist, as they do beside the program.
    if (!paths.portable) {
        // Only the non-portable layout needs these folders made here; mkpath also succeeds when a
        // folder already exists.
        QDir().mkpath(QFileInfo(paths.preferencesFile).path());
        QDir().mkpath(paths.userProfileFolder);
    }
    return paths;
}
