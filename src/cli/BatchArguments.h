#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What framewright-batch was asked to do, as read from its command line.
// Anything left out is taken from Preferences.ini, as the window would.
struct BatchArguments {
    QStringList paths;
    QString profile;
    QString outputFolder;
    std::optional<bool> overwrite;
    // "ROW=VALUE" texts in the order given; a later one for the same row wins.
    QStringList settings;
    QString logFolder;
    // How many files are converted at once; 0 for "auto", chosen from the
    // machine's cores and the profile's codecs.
    int jobs = 1;
    // Files whose output is already there, finished, are passed over.
    bool skipExisting = false;
    // Folders are read with their subfolders; with keepTree each output goes
    // into the subfolder of the output folder that matches its input's.
    bool recursive = false;
    bool keepTree = false;
    // Watch this folder: convert what is in it and what arrives, until
    // stopped. A file is taken once its size and time have held still for
    // settleSeconds.
    QString watchFolder;
    int settleSeconds = 5;
    // The watch takes links that lead out of its folder too.
    bool followLinks = false;
    // Files whose streams already fit the profile are copied, not encoded
    // again (or as the window's preference says, when not given).
    bool copyWhenFits = false;
    // Tell what would be done with each file and why, and convert nothing.
    bool plan = false;
    bool json = false;
    bool listProfiles = false;
    QString showProfile;
    bool help = false;
    bool version = false;
};

// Reads the arguments that follow the program's name. False, with a
// message for standard error, for arguments that make no sense together or
// that the program does not know.
bool ParseBatchArguments(const QStringList& arguments, BatchArguments* parsed, QString* error);

// The text --help shows.
QString BatchUsage();
