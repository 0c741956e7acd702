#pragma once

#include <QString>

class TNewInifile;

// The stored preferences as plain values: the main window's output folder
// and profile, and the settings dialog's General tab. The windows show them
// in their controls; this is what goes to and comes from Preferences.ini.
struct PreferenceValues {
    QString outputPath;
    int profile = 0; // item of the profile list, -1 for none
    int synMode = 0; // item of the synchronization modes, -1 for none
    bool autoOpenDir = true;
    bool autoExit = false;
    bool autoTurnOff = false;
    bool overwrite = true; // false: an existing output file gets an indexed name
    // How many conversions run at once: 0 for "Auto", else 1 or more.
    int simultaneous = 1;
    // Start passes over the tasks whose status is "Complete".
    bool skipConverted = false;
    // Adding media: the other video containers besides the eight types,
    // folders with their subfolders, and outputs in the matching subfolders
    // of the output folder.
    bool acceptOtherTypes = false;
    bool includeSubfolders = false;
    bool keepFolderStructure = false;
    // Files whose streams already are what the profile makes are copied into
    // its container rather than encoded again ("Copy streams that already
    // fit"); a clip of such a file is converted unless "Exact clip cuts" is
    // off, which lets a copy start at the keyframe before the clip.
    bool copyWhenFits = false;
    bool exactClipCuts = true;
};

inline bool operator==(const PreferenceValues& a, const PreferenceValues& b)
{
    return a.outputPath == b.outputPath && a.profile == b.profile && a.synMode == b.synMode &&
           a.autoOpenDir == b.autoOpenDir && a.autoExit == b.autoExit && a.autoTurnOff == b.autoTurnOff &&
           a.overwrite == b.overwrite && a.simultaneous == b.simultaneous && a.skipConverted == b.skipConverted &&
           a.acceptOtherTypes == b.acceptOtherTypes && a.includeSubfolders == b.includeSubfolders &&
           a.keepFolderStructure == b.keepFolderStructure && a.copyWhenFits == b.copyWhenFits &&
           a.exactClipCuts == b.exactClipCuts;
}

inline bool operator!=(const PreferenceValues& a, const PreferenceValues& b)
{
    return !(a == b);
}

// The most conversions at once a stored value may ask for; a larger one,
// like a negative one, reads as 1.
inline constexpr int MaxSimultaneous = 256;

// "Main" holds what the user chose; "Default" holds what Load Default puts
// back, is only ever read, and keeps no profile.
enum class PreferenceSection { Main, Default };

// "Auto", "Force Mode", "Progressive Mode".
inline constexpr int SynModeCount = 3;

// The values stored in `section`. A missing key, or a value that does not
// convert, gives its default: the program directory for the output path, 0
// for the modes and the profile, true for "Overwrite", and for "Auto Open
// Dir" true in "Main" but false in "Default"; false for the other flags.
// A profile outside the `profileCount` items, or a "Syn Mode" outside the
// modes, is -1 (no item). Read from "Default", the profile is -1.
// "Simultaneous Conversions" (0 for "Auto") defaults to 1 and "Skip
// Converted" to false: a file without them works as it always did.
PreferenceValues ReadPreferenceValues(const TNewInifile& ini, PreferenceSection section,
                                      const QString& programDirectory, int profileCount);

// What the settings dialog's OK stores: into "Main", in this order,
// "Output Path", "Syn Mode", "Auto Open Dir", "Auto Exit", "Auto Turn Off",
// "Overwrite", then "Simultaneous Conversions" and "Skip Converted" when
// they differ from their defaults or the file has them already, and "Other
// Video Types", "Include Subfolders", "Keep Folder Structure" and "Copy When
// Fits" when on, and "Exact Clip Cuts" when off, or each when already in the file (so that a file of someone who never
// touched them stays byte for byte what it was). The profile is not written. Throws IniFileError for a text the file
// cannot hold.
void WriteGeneralValues(TNewInifile& ini, const PreferenceValues& values);

// What closing the main window stores: "Profile" first, then the keys of
// WriteGeneralValues. A key new to the file goes right after the section's
// header, so a first run leaves them in the reverse order.
void WritePreferenceValues(TNewInifile& ini, const PreferenceValues& values);
