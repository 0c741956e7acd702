// wmaspi.dll: the encoder the program runs. It carries out the program's
// probe and convert command lines with ffmpeg, confined to the one input and
// the one output, and turns ffmpeg's console text into the form the program
// reads. Run with "--probe-worker" alone, it probes file after file itself
// (ProbeWorker.h).

#include "FfmpegProcess.h"
#include "HeldFolder.h"
#include "InputReaders.h"
#include "ProbeWorker.h"
#include "RunPlan.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

void Say(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

bool IsSameFile(const std::string& first, const std::string& second)
{
    struct stat a {
    };
    struct stat b {
    };
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// What a file was when the run began: a file that changed since then (an
// input still being written, an output put in place by someone else) is
// not the file the run was about.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {
    };

    bool sameFile(const FileState& other) const { return device == other.device && inode == other.inode; }
    bool unchanged(const FileState& other) const
    {
        return sameFile(other) && size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileState StateOf(const struct stat& info)
{
    FileState state;
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.size = info.st_size;
    state.modified = info.st_mtim;
    return state;
}

std::optional<FileState> StateAt(const std::string& path, bool followLinks)
{
    struct stat info {
    };
    if ((followLinks ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0)
        return std::nullopt;
    return StateOf(info);
}

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

// An input that is no regular file would block ffmpeg (a pipe without a
// writer), read a device or never end. A missing input is left to ffmpeg,
// which says so in its own words.
std::string InputProblem(const std::string& input)
{
    struct stat info {
    };
    if (stat(input.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return std::string();
    return "wmaspi: the input '" + input + "' is " + KindOf(info.st_mode) +
           ", not a regular file; nothing was converted.\n";
}

// The output's folder, opened once before anything is written: the
// unfinished file is made, renamed and removed relative to it, so a folder
// swapped for a link (or another folder) while the run goes on never gets
// what was meant for this one.
struct HeldOutput {
    int folder = -1;
    std::string folderPath; // as given, up to and with its last separator; "" for the working folder
    std::string name;
    std::string temporaryName;
};

std::string FolderProblem(const std::string& output, int error)
{
    const std::string folder = "wmaspi: the output folder of '" + output + "'";
    if (error == ELOOP)
        return folder + " was replaced by a link; nothing was converted.\n";
    if (error == ENOENT)
        return folder + " does not exist; nothing was converted.\n";
    if (error == ENOTDIR)
        return folder + " is not a folder; nothing was converted.\n";
    return "wmaspi: cannot open the output folder of '" + output + "': " + std::strerror(error) + "\n";
}

std::optional<FileState> StateIn(const HeldOutput& held, const std::string& name)
{
    struct stat info {
    };
    if (fstatat(held.folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return StateOf(info);
}

// Only a regular file, or a link in the place of one, may be replaced: the
// finished file is renamed over the name, so a link is replaced and never
// written through. Whatever else holds the name (a folder, a device, a pipe,
// a link to one of those or to nothing) is left as it is.
std::string OutputProblem(const wmaspi::RunPlan& plan, const HeldOutput& held)
{
    struct stat here {
    };
    if (fstatat(held.folder, held.name.c_str(), &here, AT_SYMLINK_NOFOLLOW) != 0)
        return std::string();
    if (!plan.overwrite)
        return "File '" + plan.output + "' already exists. Exiting.\n";
    struct stat target {
    };
    const bool regular =
        S_ISREG(here.st_mode) ||
        (S_ISLNK(here.st_mode) && fstatat(held.folder, held.name.c_str(), &target, 0) == 0 && S_ISREG(target.st_mode));
    if (regular)
        return std::string();
    const char* kind = S_ISLNK(here.st_mode) ? "a link that leads to no regular file" : KindOf(here.st_mode);
    return "wmaspi: the output '" + plan.output + "' is " + kind + "; it is left as it is and nothing was converted.\n";
}

// "FROM-TO" spans of seconds, each a plain decimal number and FROM below
// TO, joined by commas.
bool IsListOfSpans(const std::string& text)
{
    const auto number = [](const std::string& word, double& value) {
        if (word.empty() || word.find_first_not_of("0123456789.") != std::string::npos)
            return false;
        char* end = nullptr;
        value = std::strtod(word.c_str(), &end);
        return *end == '\0';
    };
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(',', at), text.size());
        const std::string span = text.substr(at, end - at);
        const std::size_t dash = span.find('-');
        double from = 0;
        double to = 0;
        if (dash == std::string::npos || !number(span.substr(0, dash), from) || !number(span.substr(dash + 1), to) ||
            !(from < to))
            return false;
        at = end + 1;
    }
    return true;
}

int ExitCodeOf(const wmaspi::FfmpegResult& result)
{
    return result.stopSignal != 0 ? 128 + result.stopSignal : result.exitCode;
}

// A conversion's result becomes the output only when ffmpeg finished it, the
// file it wrote is the one the adapter made for it, the input is still what
// it was when the run began and the output's path still leads to the folder
// the file was made in; anything else leaves the earlier output, if any,
// untouched and removes the unfinished file.
int FinishOutput(const wmaspi::RunPlan& plan, const HeldOutput& held, const wmaspi::FfmpegResult& result,
                 const FileState& created, const std::optional<FileState>& inputBefore)
{
    const std::optional<FileState> written = StateIn(held, held.temporaryName);
    const bool ours = written && written->sameFile(created);
    const auto discard = [&] {
        if (ours)
            unlinkat(held.folder, held.temporaryName.c_str(), 0);
    };
    if (result.exitCode != 0 || result.stopSignal != 0) {
        discard();
        return ExitCodeOf(result);
    }
    // The messages name the output: the unfinished file's name means
    // nothing to whoever reads them.
    if (!ours) {
        Say("wmaspi: ffmpeg ended well, but the unfinished file of '" + plan.output + "' " +
            (written ? "is no longer the file it was given" : "is gone") + "; nothing was converted.\n");
        return 1;
    }
    if (written->size == 0) {
        discard();
        Say("wmaspi: ffmpeg ended well, but wrote nothing for '" + plan.output + "'; nothing was converted.\n");
        return 1;
    }
    const std::optional<FileState> inputAfter = StateAt(plan.input, true);
    if (inputBefore && !(inputAfter && inputAfter->unchanged(*inputBefore))) {
        discard();
        Say("wmaspi: the input changed while it was converted; its output was not kept.\n");
        return 1;
    }
    if (!wmaspi::PathStillLeadsTo(held.folderPath, held.folder)) {
        discard();
        Say("wmaspi: the output folder of '" + plan.output +
            "' was replaced (by a link or another folder) while it was converted; its output was not kept.\n");
        return 1;
    }
    if (renameat(held.folder, held.temporaryName.c_str(), held.folder, held.name.c_str()) != 0) {
        Say("wmaspi: cannot replace '" + plan.output + "': " + std::strerror(errno) + "\n");
        discard();
        return 1;
    }
    return 0;
}

// A sample run ("--score=ssim" or "--score=vmaf" before everything else,
// and "--score-skip=FROM-TO,..." after it, in seconds of the sample, where
// stretches of it only lead the encoder in) encodes a sample as a
// conversion does, then
// scores what it wrote against its input with a second ffmpeg, confined to
// read those two files and to write nothing, and removes it: the program
// learns the sample's size and score and never has a file of it to clean
// up.
int ScoreSample(const std::string& metric, const std::string& skip, const wmaspi::RunPlan& plan, const HeldOutput& held,
                const wmaspi::FfmpegRun& encode, const wmaspi::FfmpegResult& encoded, std::int64_t encodeMs)
{
    const auto discard = [&] { unlinkat(held.folder, held.temporaryName.c_str(), 0); };
    if (encoded.exitCode != 0 || encoded.stopSignal != 0) {
        discard();
        return ExitCodeOf(encoded);
    }
    struct stat written {
    };
    const int readBack = openat(held.folder, held.temporaryName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (readBack < 0 || fstat(readBack, &written) != 0) {
        Say("wmaspi: the sample of '" + plan.output + "' is gone; it was not scored.\n");
        discard();
        return 1;
    }
    Say("wmaspi: sample of " + std::to_string(written.st_size) + " bytes encoded in " + std::to_string(encodeMs) +
        " ms\n");
    wmaspi::FfmpegRun score = encode;
    score.outputDescriptor = readBack;
    const std::string working = wmaspi::WorkingFolder();
    const std::vector<std::string> restrictions = wmaspi::InputRestrictions();
    score.arguments = {"-nostdin", "-hide_banner", "-nostats"};
    score.arguments.insert(score.arguments.end(), restrictions.begin(), restrictions.end());
    score.arguments.insert(score.arguments.end(), {"-i", wmaspi::FileUrl(plan.temporary, working)});
    score.arguments.insert(score.arguments.end(), restrictions.begin(), restrictions.end());
    score.arguments.insert(score.arguments.end(), {"-i", wmaspi::FileUrl(plan.input, working)});
    // Both pictures are timed from their own first frame (a container may
    // shift the encoded one's times), so that each frame meets its source
    // and the lead-ins are left out of both alike; the source is brought to
    // the encoded picture's size, which the profile may have changed; the
    // encoded picture comes first.
    const std::string compare = metric == "vmaf" ? "libvmaf" : "ssim";
    std::string from = "setpts=PTS-STARTPTS";
    if (!skip.empty()) {
        std::string left;
        std::size_t at = 0;
        while (at <= skip.size()) {
            const std::size_t end = std::min(skip.find(',', at), skip.size());
            const std::string window = skip.substr(at, end - at);
            const std::size_t dash = window.find('-');
            left += std::string(left.empty() ? "" : "+") + "gte(t," + window.substr(0, dash) + ")*lt(t," +
                    window.substr(dash + 1) + ")";
            at = end + 1;
        }
        from += ",select='not(" + left + ")'";
    }
    score.arguments.insert(
        score.arguments.end(),
        {"-lavfi",
         "[0:v]" + from + "[e];[1:v]" + from + "[s];[s][e]scale2ref[source][encoded];[encoded][source]" + compare, "-f",
         "null", "-"});
    const wmaspi::FfmpegResult scored = wmaspi::RunFfmpeg(score);
    close(readBack);
    discard();
    if (!scored.started)
        return 1;
    return ExitCodeOf(scored);
}

} // namespace

int main(int argc, char* argv[])
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == wmaspi::ProbeWorkerOption)
        return wmaspi::ServeProbes(STDIN_FILENO, STDOUT_FILENO);
    std::string scoreMetric;
    if (!arguments.empty() && (arguments.front() == "--score=ssim" || arguments.front() == "--score=vmaf")) {
        scoreMetric = arguments.front().substr(8);
        arguments.erase(arguments.begin());
    }
    // Spans of seconds ("1.5-2.5,4-5"), and nothing else: they go into
    // ffmpeg's filter graph.
    std::string scoreSkip;
    const std::string skipOption = "--score-skip=";
    if (!scoreMetric.empty() && !arguments.empty() && arguments.front().rfind(skipOption, 0) == 0) {
        scoreSkip = arguments.front().substr(skipOption.size());
        arguments.erase(arguments.begin());
        if (!IsListOfSpans(scoreSkip)) {
            Say("wmaspi: '" + skipOption + scoreSkip + "' is not a list of spans of seconds.\n");
            return 1;
        }
    }
    const wmaspi::RunPlan plan =
        wmaspi::PlanRun(arguments, wmaspi::CurrentProcessId(), {IsSameFile, wmaspi::WorkingFolder()});

    if (plan.outputIsInput) {
        Say("wmaspi: the output '" + plan.output + "' is the input file itself; nothing was converted.\n");
        return 1;
    }
    if (!plan.input.empty()) {
        const std::string problem = InputProblem(plan.input);
        if (!problem.empty()) {
            Say(problem);
            return 1;
        }
    }
    HeldOutput held;
    if (!plan.output.empty()) {
        held.folderPath = wmaspi::FolderPartOf(plan.output);
        held.name = wmaspi::NamePartOf(plan.output);
        held.temporaryName = wmaspi::NamePartOf(plan.temporary);
        held.folder = wmaspi::OpenFolderWithoutLinks(held.folderPath);
        if (held.folder < 0) {
            Say(FolderProblem(plan.output, errno));
            return 1;
        }
        const std::string problem = OutputProblem(plan, held);
        if (!problem.empty()) {
            Say(problem);
            return 1;
        }
    }

    std::string reason;
    const std::string ffmpeg = wmaspi::LocateFfmpeg(argc > 0 ? argv[0] : nullptr, reason);
    if (ffmpeg.empty()) {
        Say("wmaspi: cannot run ffmpeg: " + reason + "\n");
        return 127;
    }

    wmaspi::FfmpegRun run;
    run.program = ffmpeg;
    run.arguments = plan.ffmpegArguments;
    run.input = plan.input;
    run.shownNames = plan.shownNames;
    run.memoryBoundMiB = wmaspi::MemoryBoundMiB();
    // The unfinished file is made here, before ffmpeg runs, so that the
    // confined ffmpeg is given this file and no other to write.
    FileState created;
    if (!plan.temporary.empty()) {
        run.outputDescriptor =
            openat(held.folder, held.temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        struct stat info {
        };
        if (run.outputDescriptor < 0 || fstat(run.outputDescriptor, &info) != 0) {
            Say("wmaspi: cannot write '" + plan.output + "': " + std::strerror(errno) + "\n");
            return 1;
        }
        created = StateOf(info);
    }
    const std::optional<FileState> inputBefore = plan.input.empty() ? std::nullopt : StateAt(plan.input, true);

    const auto began = std::chrono::steady_clock::now();
    const wmaspi::FfmpegResult result = wmaspi::RunFfmpeg(run);
    if (run.outputDescriptor >= 0)
        close(run.outputDescriptor);
    if (!scoreMetric.empty() && result.started && !plan.temporary.empty()) {
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        return ScoreSample(scoreMetric, scoreSkip, plan, held, run, result, took.count());
    }
    int exitCode = ExitCodeOf(result);
    if (!result.started) {
        if (result.confinement.kind != wmaspi::ConfinementOutcome::Kind::Failed)
            Say("wmaspi: cannot run ffmpeg: " + result.failure + "\n");
        exitCode = result.confinement.kind == wmaspi::ConfinementOutcome::Kind::Failed ? 1 : 127;
    } else if (!plan.temporary.empty()) {
        exitCode = FinishOutput(plan, held, result, created, inputBefore);
    }
    if (!result.started && !plan.temporary.empty()) {
        const std::optional<FileState> left = StateIn(held, held.temporaryName);
        if (left && left->sameFile(created))
            unlinkat(held.folder, held.temporaryName.c_str(), 0);
    }
    // Said last, where the program looks for the reason of a failure. A
    // crash while the bound held is most likely the bound: a library that
    // cannot have memory often aborts rather than saying so.
    const std::string bound = "the memory a conversion may use (" + std::to_string(run.memoryBoundMiB) + " MiB)";
    if (exitCode != 0 && result.started && result.outOfMemory)
        Say("wmaspi: ffmpeg ran out of " + bound + "; nothing was converted.\n");
    else if (exitCode != 0 && result.started && result.crashSignal != 0)
        Say("wmaspi: ffmpeg ended abnormally (signal " + std::to_string(result.crashSignal) +
            "); it may have run out of " + bound + ".\n");
    else if (exitCode != 0 && !result.refusedReader.empty())
        Say("wmaspi: '" + plan.input + "' was not read: ffmpeg takes it for " + result.refusedReader + " input, and " +
            wmaspi::WhyRefused(result.refusedReader) + ".\n");
    return exitCode;
}
