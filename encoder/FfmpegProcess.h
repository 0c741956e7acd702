#pragma once

#include "Confinement.h"

#include <string>
#include <utility>
#include <vector>

// Starting ffmpeg and relaying its console output. This is the part of the
// adapter that depends on the operating system; it has a POSIX
// implementation (FfmpegProcessPosix.cpp).
namespace wmaspi {

// The ffmpeg the adapter runs: a file named "ffmpeg" in the adapter's own
// folder when there is one, so a program directory can ship its own, else
// the first one on PATH. Empty, with `reason` set, when there is none.
std::string LocateFfmpeg(const char* adapterArgument0, std::string& reason);

// This process's id, which keeps the temporary names of concurrent runs apart.
long CurrentProcessId();

// The most memory one ffmpeg run may take, in MiB (see FfmpegProcessPosix.cpp
// for how it was chosen). FW_ENCODER_MEMORY_LIMIT_MB, a knob for tests and
// operators, can lower it, never raise it.
unsigned long MemoryBoundMiB();

// Holds the data (heap and private maps) of this process and of what it
// runs to `mebibytes`; 0 leaves it as it is, and so does a lower bound set
// already.
void BoundData(unsigned long mebibytes);

// ffmpeg's whole environment, built from `environment` (this process's):
// a fixed PATH, the C locale in UTF-8 and the user's TZ when set. Nothing
// else of the user's reaches ffmpeg, whose profile switches can copy any
// file it may read (its own /proc/self/environ among them) into the output.
std::vector<std::string> FfmpegEnvironment(const char* const* environment);

// One ffmpeg run.
struct FfmpegRun {
    std::string program;
    std::vector<std::string> arguments;
    // The input to read and the output to write, for the confinement.
    std::string input;
    int outputDescriptor = -1;
    // The bound on ffmpeg's data (heap and private maps), in MiB; 0 for none.
    unsigned long memoryBoundMiB = 0;
    // The names ffmpeg was given, each with the name to show in its place.
    std::vector<std::pair<std::string, std::string>> shownNames;
};

struct FfmpegResult {
    bool started = false;
    std::string failure; // why ffmpeg could not be started
    int exitCode = 0;    // ffmpeg's exit code, or 128 + the signal that ended it
    int stopSignal = 0;  // the terminate/interrupt signal the adapter received, 0 when none
    ConfinementOutcome confinement;
    // The reader ffmpeg refused for the input, when it refused one.
    std::string refusedReader;
    // ffmpeg said that memory could not be had ("Cannot allocate memory").
    bool outOfMemory = false;
    // The signal that ended ffmpeg when no stop asked for it (a crash, or
    // the kernel's out-of-memory killer); 0 when none.
    int crashSignal = 0;
};

// Runs ffmpeg in a child process confined by ConfineThisProcess, its
// standard output and error merged and written to the adapter's standard
// output record by record, each record rewritten (ShowNames, RewriteRecord,
// RewriteRefusal) and flushed as soon as it is complete. The first line
// written is DescribeConfinement's, before anything of ffmpeg's; when the
// confinement fails, that line is all and ffmpeg never runs. A terminate,
// interrupt or hang-up signal sent to the adapter is passed on to ffmpeg,
// which gets a short time to finish before it is killed; ffmpeg is also
// killed when the adapter itself dies. ffmpeg runs with FfmpegEnvironment
// and, when `memoryBoundMiB` is set, with its data held to that bound.
FfmpegResult RunFfmpeg(const FfmpegRun& run);

} // namespace wmaspi
