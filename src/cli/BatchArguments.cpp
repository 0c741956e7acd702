/*
 * Turns the batch program's command-line words into a BatchArguments value and supplies its help
 * text. ParseBatchArguments registers every option with QCommandLineParser, copies the plain flags
 * and lists, checks each value through TakeValue or its own number checks, and last refuses
 * options that contradict each other. The first failing check writes one sentence into *error and
 * returns false, and *parsed is written only once every check has passed. BatchUsage returns a
 * fixed text for the caller to print.
 */
#include "cli/BatchArguments.h"

#include <QCommandLineParser>

namespace {

// Each name serves both the registration in addOptions and every isSet and value lookup, so one
// spelling covers both.
const QString kProfile = QStringLiteral("profile");
const QString kOutput = QStringLiteral("output");
const QString kOverwrite = QStringLiteral("overwrite");
const QString kRename = QStringLiteral("rename");
const QString kSet = QStringLiteral("set");
const QString kListProfiles = QStringLiteral("list-profiles");
const QString kShowProfile = QStringLiteral("show-profile");
const QString kLogDir = QStringLiteral("log-dir");
const QString kJson = QStringLiteral("json");
const QString kJobs = QStringLiteral("jobs");
const QString kSkipExisting = QStringLiteral("skip-existing");
// More runs at once than any machine has cores for would only share the
// same cores more thinly; the bound keeps a typing slip from starting
// thousands of encoders.
constexpr int MaxJobs = 256;
const QString kRecursive = QStringLiteral("recursive");
const QString kKeepTree = QStringLiteral("keep-tree");
const QString kWatch = QStringLiteral("watch");
const QString kSettle = QStringLiteral("settle");
const QString kFollowLinks = QStringLiteral("follow-links");

// A day: anything longer is a mistake, not a settle time.
constexpr int MaxSettleSeconds = 24 * 60 * 60;
const QString kCopyWhenFits = QStringLiteral("copy-when-fits");
const QString kPlan = QStringLiteral("plan");
const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");

// An option that takes a value must not be given an empty one: an empty
// name or folder is a mistake in a script (an unset variable), never a
// choice.
bool TakeValue(const QCommandLineParser& parser, const QString& option, QString* value, QString* error)
{
    // An absent option leaves *value as it was and succeeds; only a present one with an empty
    // value fails, as with --output "" from an unset shell variable.
    if (!parser.isSet(option))
        return true;
    *value = parser.value(option);
    if (value->isEmpty()) {
        *error = QStringLiteral("--%1 needs a value.").arg(option);
        return false;
    }
    return true;
}

} // namespace

// Returns true and fills *parsed only when every check passes; otherwise *parsed is untouched and
// *error names the first problem found, so later problems go unreported.
bool ParseBatchArguments(const QStringList& arguments, BatchArguments* parsed, QString* error)
{
    QCommandLineParser parser;
    // With this mode "-profile" reads as "--profile" instead of being split into single-letter
    // options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({
        {kProfile, QString(), QStringLiteral("NAME")},
        {kOutput, QString(), QStringLiteral("DIR")},
        {kOverwrite, QString()},
        {kRename, QString()},
        {kSet, QString(), QStringLiteral("ROW=VALUE")},
        {kListProfiles, QString()},
        {kShowProfile, QString(), QStringLiteral("NAME")},
        {kLogDir, QString(), QStringLiteral("DIR")},
        {kJson, QString()},
        {kJobs, QString(), QStringLiteral("N")},
        {kSkipExisting, QString()},
        {kRecursive, QString()},
        {kKeepTree, QString()},
        {kWatch, QString(), QStringLiteral("DIR")},
        {kSettle, QString(), QStringLiteral("SECONDS")},
        {kFollowLinks, QString()},
        {kCopyWhenFits, QString()},
        {kPlan, QString()},
        {kHelp, QString()},
        {kVersion, QString()},
    });
    // The parser expects the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("framewright-batch")} + arguments)) {
        *error = parser.errorText();
        // The parse refuses unknown options and options missing their value, and errorText gives
        // Qt's own sentence for that.
        return false;
    }

    // Built locally so that a refusal part way through leaves the caller's value as it was.
    BatchArguments result;
    result.help = parser.isSet(kHelp);
    result.version = parser.isSet(kVersion);
    result.json = parser.isSet(kJson);
    result.listProfiles = parser.isSet(kListProfiles);
    result.skipExisting = parser.isSet(kSkipExisting);
    result.paths = parser.positionalArguments();
    // values() keeps every --set in the order given, so a repeated option collects all its rows.
    result.settings = parser.values(kSet);
    result.recursive = parser.isSet(kRecursive);
    result.keepTree = parser.isSet(kKeepTree);
    result.copyWhenFits = parser.isSet(kCopyWhenFits);
    result.plan = parser.isSet(kPlan);
    // Read before --settle and --follow-links are checked, since both test whether a watch folder
    // was given.
    if (!TakeValue(parser, kWatch, &result.watchFolder, error))
        return false;
    if (parser.isSet(kSettle)) {
        bool ok = false;
        // toInt fails on text that is not a whole number, such as "5s", and the range then
        // refuses, for example, "90000" as longer than a day; zero is accepted.
        result.settleSeconds = parser.value(kSettle).toInt(&ok);
        if (!ok || result.settleSeconds < 0 || result.settleSeconds > MaxSettleSeconds) {
            *error = QStringLiteral("--settle takes a whole number of seconds from 0 to %1, not \"%2\".")
                         .arg(MaxSettleSeconds)
                         .arg(parser.value(kSettle));
            return false;
        }
        // Even a valid settle time is refused without --watch, because nothing else uses it.
        if (result.watchFolder.isEmpty()) {
            *error = QStringLiteral("--settle goes with --watch.");
            return false;
        }
    }
    result.followLinks = parser.isSet(kFollowLinks);
    if (result.followLinks && result.watchFolder.isEmpty()) {
        *error = QStringLiteral("--follow-links goes with --watch.");
        return false;
    }
    // The || chain stops at the first empty value, so later options are not read when an earlier
    // one fails.
    if (!TakeValue(parser, kProfile, &result.profile, error) ||
        !TakeValue(parser, kOutput, &result.outputFolder, error) ||
        !TakeValue(parser, kLogDir, &result.logFolder, error) ||
        !TakeValue(parser, kShowProfile, &result.showProfile, error))
        return false;
    if (parser.isSet(kJobs)) {
        const QString jobs = parser.value(kJobs);
        bool isNumber = false;
        // count is only used when isNumber is true; "auto" is tested first because it is never a
        // number.
        const int count = jobs.toInt(&isNumber);
        if (jobs == QStringLiteral("auto")) {
            // Zero stands for "auto", a count the run picks later from the cores and codecs.
            result.jobs = 0;
        } else if (isNumber && count >= 1 && count <= MaxJobs && jobs == QString::number(count)) {
            result.jobs = count;
        } else {
            *error = QStringLiteral("--jobs takes \"auto\" or a whole number from 1 to %1; not \"%2\".")
                         .arg(MaxJobs)
                         .arg(jobs);
            return false;
        }
    }

    // The two options set the same field in opposite ways, so both together are refused.
    if (parser.isSet(kOverwrite) && parser.isSet(kRename)) {
        *error = QStringLiteral("--overwrite and --rename cannot be given together.");
        return false;
    }
    // Only when one of the two is given is overwrite set, true for --overwrite and false for
    // --rename; otherwise it keeps the default from BatchArguments.
    if (parser.isSet(kOverwrite) || parser.isSet(kRename))
        result.overwrite = parser.isSet(kOverwrite);
    for (const QString& setting : std::as_const(result.settings)) {
        // indexOf returns -1 when there is no "=" and 0 when the row name is empty, as in "=720";
        // an empty value after a name, as in "Video Size=", passes.
        if (setting.indexOf(u'=') <= 0) {
            *error = QStringLiteral("--set takes a row's name, \"=\" and a value, as in --set \"Video Size=1280x720\"; "
                                    "not \"%1\".")
                         .arg(setting);
            return false;
        }
    }

    // --show-profile is kept apart because, unlike these, it is allowed to go with --set.
    const bool asksForInformation = result.help || result.version || result.listProfiles;
    const bool shows = !result.showProfile.isEmpty();
    if (result.listProfiles && shows) {
        *error = QStringLiteral("--list-profiles and --show-profile cannot be given together.");
        return false;
    }
    // help and version are not in this test, so they may still come with PATHs.
    if ((result.listProfiles || shows) && !result.paths.isEmpty()) {
        *error = QStringLiteral("--list-profiles and --show-profile convert nothing; give no PATH with them.");
        return false;
    }
    const bool watches = !result.watchFolder.isEmpty();
    // asksForInformation includes --help and --version, so those are refused with --watch as well.
    if (watches && (asksForInformation || shows)) {
        *error = QStringLiteral("--watch converts; it cannot be given with --list-profiles or --show-profile.");
        return false;
    }
    // --plan only reports on the PATHs given, so any option that brings in other work is refused
    // with it.
    if (result.plan && (watches || asksForInformation || shows)) {
        *error = QStringLiteral("--plan tells what would be done with the PATHs given; it goes with no --watch, "
                                "--list-profiles or --show-profile.");
        return false;
    }
    if (watches && !result.paths.isEmpty()) {
        *error = QStringLiteral("--watch takes its files from its folder; give no PATH with it.");
        return false;
    }
    // With no option that answers on its own and no watch folder, there is nothing to do without
    // at least one PATH.
    if (!asksForInformation && !shows && !watches && result.paths.isEmpty()) {
        *error = QStringLiteral("No PATH given: name the files or folders to convert.");
        return false;
    }
    *parsed = result;
    // *parsed is written only here, after every check above has passed.
    return true;
}

// The text is not built from the options registered in ParseBatchArguments, so an option added
// there appears here only when it is written in by hand; the text is returned, not printed.
QString BatchUsage()
{
    return QStringLiteral("Usage: framewright-batch [options] PATH...\n"
                          "       framewright-batch [options] --watch DIR\n"
                          "Converts video files with the profiles, the encoder and the settings of the\n"
                          "window, without a window. A PATH is a video file, a folder (its video files,\n"
                          "not those of its sub-folders unless --recursive), or, in first place, a \".tmp\"\n"
                          "file that lists such paths one a line. Video files are those ending in .avi,\n"
                          ".mpg, .mpeg, .mp4, .wmv, .mov, .vob, .asf, .mkv, .webm, .m4v, .ts, .m2ts, .mts,\n"
                          ".flv, .3gp, .ogv or .mxf; a file named as a PATH is also taken when the\n"
                          "encoder can read its length, whatever its name.\n"
                          "\n"
                          "Options:\n"
                          "  --profile NAME       convert with this profile (default: the one the window\n"
                          "                       last used)\n"
                          "  --output DIR         write the converted files into DIR (default: the\n"
                          "                       window's output folder)\n"
                          "  --overwrite          replace an output file that already exists\n"
                          "  --rename             give the output a numbered name when its name is taken\n"
                          "                       (default for both: the window's setting)\n"
                          "  --set \"ROW=VALUE\"    set a row of the profile's Video, Audio or Advanced\n"
                          "                       grid, as in --set \"Video Size=1280x720\"; a list row\n"
                          "                       takes one of its choices; may be repeated\n"
                          "  --jobs N|auto        convert N files at once (default 1); \"auto\" picks N\n"
                          "                       from the cores and the profile's codecs\n"
                          "  --skip-existing      pass over a file whose output is already there,\n"
                          "                       finished; a re-run then converts only what is left\n"
                          "  --copy-when-fits     copy a file whose streams already are what the profile\n"
                          "                       makes into its container rather than encode it again;\n"
                          "                       convert only the sound when only the picture fits\n"
                          "                       (default: the window's setting)\n"
                          "  --plan               tell for each file whether it would be copied, have\n"
                          "                       only its sound converted, be converted or skipped, and\n"
                          "                       why; convert nothing\n"
                          "  --recursive          read folders with all their sub-folders\n"
                          "  --keep-tree          put each output into the sub-folder of the output folder\n"
                          "                       that matches its input's place under the folder named\n"
                          "  --watch DIR          convert the video files in DIR and each one that arrives\n"
                          "                       there later, each once, until Ctrl-C or SIGTERM\n"
                          "  --settle SECONDS     with --watch: take a file once its size and time have\n"
                          "                       held still this long (default 5)\n"
                          "  --follow-links       with --watch: take links that lead out of DIR too (by\n"
                          "                       default they are passed over and reported)\n"
                          "  --log-dir DIR        keep each file's encoder output in DIR as NAME.log\n"
                          "  --json               report every event as one JSON object a line\n"
                          "  --list-profiles      list the profiles\n"
                          "  --show-profile NAME  show a profile's rows, their values and choices (after\n"
                          "                       any --set)\n"
                          "  --help               show this help\n"
                          "  --version            show the version\n"
                          "\n"
                          "Exit status: 0 every file converted (or passed over by --skip-existing), 1 some\n"
                          "files failed, 2 a usage or profile error (nothing converted), 130 stopped by\n"
                          "Ctrl-C (143 by SIGTERM, 129 by SIGHUP, as when the terminal or the ssh\n"
                          "session goes away). A --watch run exits 0 when one of them stops it.\n");
}
