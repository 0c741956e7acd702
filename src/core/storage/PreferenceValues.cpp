/*
 * Reads the program's preferences from either the [Main] or the [Default] section of an ini store,
 * and writes them back, always into [Main]. Read values outside their allowed range fall back to a
 * fixed choice. Several keys are written only when their value differs from the default the reader
 * uses, or when the key is already present, so a file that lacks them keeps lacking them while
 * they hold their defaults.
 */
#include "core/storage/PreferenceValues.h"

#include "core/storage/TNewInifile.h"

namespace {

const QString kMain = QStringLiteral("Main");

const QString kSimultaneous = QStringLiteral("Simultaneous Conversions");
const QString kSkipConverted = QStringLiteral("Skip Converted");
const QString kOtherTypes = QStringLiteral("Other Video Types");
const QString kSubfolders = QStringLiteral("Include Subfolders");
const QString kKeepTree = QStringLiteral("Keep Folder Structure");
const QString kCopyWhenFits = QStringLiteral("Copy When Fits");
const QString kExactCuts = QStringLiteral("Exact Clip Cuts");

// True when the key is in the section, whatever its value: only then does
// reading it with two different defaults give one answer.
bool HasKey(const TNewInifile& ini, const QString& section, const QString& key)
{
    // A missing key makes each read return its own default, so "0" and "1" differ; a present key
    // returns its stored value both times, e.g. "yes" and "yes".
    return ini.ReadString(section, key, QStringLiteral("0")) == ini.ReadString(section, key, QStringLiteral("1"));
}

void WriteOptionalBool(TNewInifile& ini, const QString& key, bool value)
{
    // False with no key present writes nothing; reading it back then still gives the default
    // false.
    if (value || HasKey(ini, kMain, key))
        ini.WriteBool(kMain, key, value);
}

int itemOrNone(int index, int count)
{
    // An index outside 0 to count-1 gives -1, e.g. 5 with a count of 3 gives -1.
    return index >= 0 && index < count ? index : -1;
}

} // namespace

PreferenceValues ReadPreferenceValues(const TNewInifile& ini, PreferenceSection section,
                                      const QString& programDirectory, int profileCount)
{
    const bool main = section == PreferenceSection::Main;
    const QString name = main ? kMain : QStringLiteral("Default");
    PreferenceValues values;
    values.outputPath = ini.ReadString(name, QStringLiteral("Output Path"), programDirectory);
    // The [Default] section names no profile, so its profile is always -1.
    values.profile = main ? itemOrNone(ini.ReadInteger(name, QStringLiteral("Profile"), 0), profileCount) : -1;
    values.synMode = itemOrNone(ini.ReadInteger(name, QStringLiteral("Syn Mode"), 0), SynModeCount);
    // Defaults to true in [Main] and false in [Default].
    values.autoOpenDir = ini.ReadBool(name, QStringLiteral("Auto Open Dir"), main);
    values.autoExit = ini.ReadBool(name, QStringLiteral("Auto Exit"), false);
    values.autoTurnOff = ini.ReadBool(name, QStringLiteral("Auto Turn Off"), false);
    values.overwrite = ini.ReadBool(name, QStringLiteral("Overwrite"), true);
    const int simultaneous = ini.ReadInteger(name, kSimultaneous, 1);
    // A negative count or one above MaxSimultaneous falls back to 1; 0 is kept.
    values.simultaneous = simultaneous >= 0 && simultaneous <= MaxSimultaneous ? simultaneous : 1;
    values.skipConverted = ini.ReadBool(name, kSkipConverted, false);
    values.acceptOtherTypes = ini.ReadBool(name, kOtherTypes, false);
    values.includeSubfolders = ini.ReadBool(name, kSubfolders, false);
    values.keepFolderStructure = ini.ReadBool(name, kKeepTree, false);
    values.copyWhenFits = ini.ReadBool(name, kCopyWhenFits, false);
    values.exactClipCuts = ini.ReadBool(name, kExactCuts, true);
    return values;
}

void WriteGeneralValues(TNewInifile& ini, const PreferenceValues& values)
{
    ini.WriteString(kMain, QStringLiteral("Output Path"), values.outputPath);
    ini.WriteInteger(kMain, QStringLiteral("Syn Mode"), values.synMode);
    ini.WriteBool(kMain, QStringLiteral("Auto Open Dir"), values.autoOpenDir);
    ini.WriteBool(kMain, QStringLiteral("Auto Exit"), values.autoExit);
    ini.WriteBool(kMain, QStringLiteral("Auto Turn Off"), values.autoTurnOff);
    ini.WriteBool(kMain, QStringLiteral("Overwrite"), values.overwrite);
    // 1 is the default the reader uses, so it is written only when it differs or the key is
    // already there.
    if (values.simultaneous != 1 || ini.FindKey(kMain, kSimultaneous) >= 0)
        ini.WriteInteger(kMain, kSimultaneous, values.simultaneous);
    if (values.skipConverted || ini.FindKey(kMain, kSkipConverted) >= 0)
        ini.WriteBool(kMain, kSkipConverted, values.skipConverted);
    WriteOptionalBool(ini, kOtherTypes, values.acceptOtherTypes);
    WriteOptionalBool(ini, kSubfolders, values.includeSubfolders);
    WriteOptionalBool(ini, kKeepTree, values.keepFolderStructure);
    WriteOptionalBool(ini, kCopyWhenFits, values.copyWhenFits);
    // The reader's default here is true, so only false, or a key already present, is written.
    if (!values.exactClipCuts || HasKey(ini, kMain, kExactCuts))
        ini.WriteBool(kMain, kExactCuts, values.exactClipCuts);
}

void WritePreferenceValues(TNewInifile& ini, const PreferenceValues& values)
{
    // Only this writer stores the profile position; WriteGeneralValues leaves any stored "Profile"
    // untouched.
    ini.WriteInteger(kMain, QStringLiteral("Profile"), values.profile);
    WriteGeneralValues(ini, values);
}
