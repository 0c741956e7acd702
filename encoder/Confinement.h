#pragma once

#include <string>
#include <vector>

// The fence around ffmpeg. A video file is untrusted input to a large
// decoder, so ffmpeg runs in a child process that may read the system's
// programs and libraries and the one input, write only the one output file
// (created by the adapter beforehand) and reach no network. The adapter
// itself stays outside the fence: it must still rename the finished file and
// clean up.
//
// On Linux the fence is Landlock (files, TCP) plus a seccomp filter that
// refuses new sockets of every family, local ones too. Where the kernel has
// no Landlock, ffmpeg runs unconfined, with only the socket filter, and the
// log says so.
namespace wmaspi {

// What one ffmpeg run may touch besides the system.
struct ConfinementRequest {
    // ffmpeg itself: read and run.
    std::string program;
    // The input file: read. Empty for none.
    std::string input;
    // The output file, already created: read and write (ffmpeg reads some
    // outputs back to move their index to the front). -1 for none: a probe
    // writes nothing.
    int outputDescriptor = -1;
    // Every file this user may read, read only: the probe worker is handed
    // one path after another for as long as it runs, so it cannot be given
    // its inputs one by one. It still writes nothing and runs nothing
    // outside the system's folders.
    bool readAnyFile = false;
};

struct ConfinementOutcome {
    enum class Kind {
        Confined,   // Landlock holds ffmpeg
        Unconfined, // no Landlock here; ffmpeg runs as the user
        Failed,     // confining went wrong; ffmpeg must not run
    };
    Kind kind = Kind::Unconfined;
    // The Landlock ABI the kernel offers; 0 without Landlock.
    int landlockAbi = 0;
    // New sockets of every family are refused.
    bool socketsRefused = false;
    // Why ffmpeg runs unconfined, or what went wrong.
    std::string reason;
};

// One folder or file ffmpeg may use, and how.
struct Grant {
    enum class Access { Read, ReadExecute, ReadList };
    std::string path;
    Access access;
};

// The system's parts that ffmpeg and the libraries it loads read: the
// programs and libraries (read and run), the loader's cache, the source of
// random numbers, the process's own /proc entry and the kernel's description
// of the processors and memory nodes (which thread pools read to size
// themselves). Paths that do not exist on a machine are passed over.
std::vector<Grant> SystemGrants();

// What the probe worker may touch: every file the user may read, read
// only, besides the system's parts; nothing to write.
ConfinementRequest ProbeWorkerRequest();

// Confines the calling process as `request` says, then installs the socket
// filter. Meant for the child between fork and exec: it returns what was
// done, and the caller runs ffmpeg unless the outcome is Failed.
ConfinementOutcome ConfineThisProcess(const ConfinementRequest& request);

// The first line of every run's log (ending in a line feed): which case
// applied. `writesOutput` is false for a probe.
std::string DescribeConfinement(const ConfinementOutcome& outcome, bool writesOutput);

} // namespace wmaspi
