#pragma once

#include <string>
#include <utility>
#include <vector>

// How one adapter run maps onto one ffmpeg run. A conversion never lets
// ffmpeg write the output file directly: it writes a temporary file beside it
// with the same extension (so ffmpeg still picks the format from the name),
// which the adapter creates before ffmpeg starts, and only a conversion that
// ends well replaces the output.
//
// ffmpeg reads a name of the form "scheme:…" as an address ("http:…",
// "concat:…", "pipe:…"), also when it is meant as a relative file name, and
// picks the reader of a file by its content. So the input and the output are
// handed over as absolute "file:" names, and the input may only be read
// through the file protocol, by one of the readers that read nothing but the
// file they are given.
namespace wmaspi {

struct RunPlan {
    // ffmpeg's arguments, without the program name.
    std::vector<std::string> ffmpegArguments;
    // The input path as given (the argument after "-i"); empty when there
    // is none.
    std::string input;
    // The output file a conversion produces, as given; empty for a probe and
    // for a run whose last argument is not a file name.
    std::string output;
    // Where ffmpeg writes while it converts; empty when `output` is.
    std::string temporary;
    // Without "-y" an existing output must not be replaced; ffmpeg would ask,
    // and without a console it answers no.
    bool overwrite = false;
    // The output names the input file itself, by whatever path (a link, a
    // folder reached twice, a bind mount): converting would destroy the
    // source while it is read, so the run must not start.
    bool outputIsInput = false;
    // The names as ffmpeg prints them (the "file:" names it was given), each
    // with the name the program knows in its place.
    std::vector<std::pair<std::string, std::string>> shownNames;
};

// What the plan needs to know about the files named on the command line.
struct FileFacts {
    // True when both paths name one existing file (same device and inode).
    bool (*isSameFile)(const std::string& first, const std::string& second);
    // The folder relative names start from; ends without a separator
    // unless it is the root.
    std::string workingFolder;
};

// `arguments` are the adapter's own arguments; `processId` makes the
// temporary name unique to this run. The input may be named again after
// the first "-i" (each time with its own "-ss" and "-t", to read several
// stretches of it in one run): each of those is handed over as the first.
RunPlan PlanRun(const std::vector<std::string>& arguments, long processId, const FileFacts& files);

// "file:" and the path made absolute from `workingFolder`. Nothing else is
// changed: ffmpeg's file protocol takes the rest as it stands.
std::string FileUrl(const std::string& path, const std::string& workingFolder);

// The options that go before "-i": the file protocol only, and only the
// readers of AllowedReaderList().
std::vector<std::string> InputRestrictions();

// "<folder>/.<name>.partial-<id>.<extension>" for "<folder>/<name>.<extension>",
// the name shortened when the whole would be longer than a file name may be.
// A name that is all extension (".mp4") keeps it as the extension, so ffmpeg
// can still pick the format from the temporary name.
std::string TemporaryPathFor(const std::string& output, long processId);

} // namespace wmaspi
