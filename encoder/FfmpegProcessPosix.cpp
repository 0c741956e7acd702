#include "FfmpegProcess.h"

#include "OutputRewrite.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

namespace wmaspi {

namespace {

using Clock = std::chrono::steady_clock;

// A record still unterminated after this much silence is passed on as it
// is, so a prompt or a last line without a line end is never held back.
constexpr std::chrono::milliseconds PartialRecordDelay{250};
// How long ffmpeg may take to close its files after a stop signal.
constexpr std::chrono::milliseconds StopGrace{2000};
// How long to keep reading after ffmpeg has ended, in case something it
// started still holds its output open.
constexpr std::chrono::milliseconds OutputGraceAfterExit{500};

const int StopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The bound on one ffmpeg run's data. Measured with ffmpeg 5.1 on a 2-core
// machine, converting an 8192x8192 H.264 clip (25 frames a second, AAC
// sound) with each shipped profile as it comes, as the peak of VmData (heap,
// anonymous maps and thread stacks: what RLIMIT_DATA counts):
//   H.264 (libx264, medium; the MP4, MKV and MOV profiles)  13870 MiB
//   H.265 (libx265, medium)                                 11205 MiB
//   VP9 (libvpx-vp9, cpu-used 2, row-mt)                     8108 MiB
//   WMV2                                                     1197 MiB
//   MP3 (sound only)                                          195 MiB
//   MPEG-4 (AVI) refuses frames this large, after            572 MiB
// x264 keeps its 40 frames of look-ahead, each with its half-pixel planes,
// about 300 MiB apiece at this size. 16 GiB leaves room above that for a
// few more encoder threads (each holds one more frame; their number grows
// with the processors); a 7680x4320 video needs half as much. More than
// this is a file made to exhaust the machine.
constexpr unsigned long DefaultMemoryBoundMiB = 16384;

// Said by ffmpeg and its libraries when an allocation failed. A thread that
// cannot get its stack fails with EAGAIN.
const char* const OutOfMemoryTexts[] = {
    "Cannot allocate memory", "Out of memory",  "out of memory",
    "std::bad_alloc",         "malloc of size", "Resource temporarily unavailable",
};

bool SaysOutOfMemory(const std::string& record)
{
    for (const char* text : OutOfMemoryTexts) {
        if (record.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// The signal handler can only hand the signal over; the main loop wakes on
// this pipe and does the work.
int g_wakeWrite = -1;

void OnSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (write(g_wakeWrite, &byte, 1) < 0) {
        // A full pipe already holds enough wake-ups.
    }
    errno = savedErrno;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {
    };
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string AdapterFolder(const char* argument0)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0)
        return FolderOf(std::string(self, static_cast<std::size_t>(length)));
    return argument0 ? FolderOf(argument0) : std::string();
}

class Output final
{
public:
    void write(const std::string& text)
    {
        std::size_t done = 0;
        while (!m_broken && done < text.size()) {
            const ssize_t written = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
            if (written >= 0)
                done += static_cast<std::size_t>(written);
            else if (errno != EINTR)
                m_broken = true; // the reader has gone; ffmpeg's work goes on regardless
        }
    }

private:
    bool m_broken = false;
};

int MillisecondsUntil(Clock::time_point when)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

int Sooner(int timeout, int candidate)
{
    return timeout < 0 || candidate < timeout ? candidate : timeout;
}

int ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 1;
}

void InstallHandlers(int wakeWrite)
{
    g_wakeWrite = wakeWrite;
    struct sigaction action {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : StopSignals)
        sigaction(signal, &action, nullptr);
    action.sa_flags = SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, nullptr);
    // Writing to a reader that has gone must not end the adapter while
    // ffmpeg is still at work.
    std::signal(SIGPIPE, SIG_IGN);
}

// How the confinement went, as the child tells the adapter before it runs
// ffmpeg. Small enough for one write to a pipe to deliver it whole.
struct ConfinementReport {
    int kind;
    int landlockAbi;
    int socketsRefused;
    char reason[256];
};

ConfinementReport ReportOf(const ConfinementOutcome& outcome)
{
    ConfinementReport report{};
    report.kind = static_cast<int>(outcome.kind);
    report.landlockAbi = outcome.landlockAbi;
    report.socketsRefused = outcome.socketsRefused ? 1 : 0;
    outcome.reason.copy(report.reason, sizeof report.reason - 1);
    return report;
}

ConfinementOutcome OutcomeOf(const ConfinementReport& report)
{
    ConfinementOutcome outcome;
    outcome.kind = static_cast<ConfinementOutcome::Kind>(report.kind);
    outcome.landlockAbi = report.landlockAbi;
    outcome.socketsRefused = report.socketsRefused != 0;
    outcome.reason.assign(report.reason, strnlen(report.reason, sizeof report.reason));
    return outcome;
}

// Reads exactly `size` bytes unless the pipe ends first; returns how many came.
std::size_t ReadFully(int descriptor, void* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = read(descriptor, static_cast<char*>(data) + done, size - done);
        if (got > 0)
            done += static_cast<std::size_t>(got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    return done;
}

[[noreturn]] void ExecChild(pid_t parent, int outputWrite, int statusWrite, const FfmpegRun& run,
                            const std::vector<char*>& argv, const std::vector<char*>& envp)
{
#ifdef __linux__
    // ffmpeg must not outlive an adapter that is killed outright.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (getppid() != parent)
        _exit(127);
    // ffmpeg stays in the adapter's process group: the program pauses a run
    // by stopping that whole group, which must take ffmpeg with it.
    for (const int signal : StopSignals)
        std::signal(signal, SIG_DFL);
    std::signal(SIGCHLD, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(outputWrite, STDOUT_FILENO);
    dup2(outputWrite, STDERR_FILENO);
#ifdef __linux__
    // Whatever the program that started the adapter left open (without
    // close-on-exec) stays out of ffmpeg's reach.
    syscall(__NR_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
    ConfinementRequest request;
    request.program = run.program;
    request.input = run.input;
    request.outputDescriptor = run.outputDescriptor;
    const ConfinementOutcome outcome = ConfineThisProcess(request);
    const ConfinementReport report = ReportOf(outcome);
    if (write(statusWrite, &report, sizeof report) < 0 || outcome.kind == ConfinementOutcome::Kind::Failed)
        _exit(126);
    // Set after confining: the confinement's own steps need no bound, and
    // the bound must hold for ffmpeg from its first instruction.
    BoundData(run.memoryBoundMiB);
    execve(run.program.c_str(), argv.data(), envp.data());
    const int error = errno;
    if (write(statusWrite, &error, sizeof error) < 0) {
        // The parent then sees a child that ended without output.
    }
    _exit(127);
}

} // namespace

long CurrentProcessId()
{
    return static_cast<long>(getpid());
}

unsigned long MemoryBoundMiB()
{
    const char* knob = std::getenv("FW_ENCODER_MEMORY_LIMIT_MB");
    if (!knob || !*knob)
        return DefaultMemoryBoundMiB;
    char* end = nullptr;
    errno = 0;
    const unsigned long long asked = std::strtoull(knob, &end, 10);
    if (errno != 0 || *end != '\0' || asked == 0 || asked >= DefaultMemoryBoundMiB)
        return DefaultMemoryBoundMiB;
    return static_cast<unsigned long>(asked);
}

// Lowers the bound on the data this process and what it runs may take:
// heap and private writable maps, which is where a decoder's frames go.
// RLIMIT_AS would count every mapping instead, the libraries and the
// address space that malloc reserves per thread without using it, which
// grows with the processors and says little about the memory used.
void BoundData(unsigned long mebibytes)
{
    if (mebibytes == 0)
        return;
    const rlim_t bound = rlim_t(mebibytes) * 1024 * 1024;
    struct rlimit limit {
    };
    if (getrlimit(RLIMIT_DATA, &limit) != 0)
        return;
    // A bound the user has set already that is lower stays.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < bound)
        return;
    limit.rlim_cur = bound;
    limit.rlim_max = bound;
    setrlimit(RLIMIT_DATA, &limit);
}

std::vector<std::string> FfmpegEnvironment(const char* const* environment)
{
    // ffmpeg starts no program in a conversion; a PATH of the system's
    // folders keeps anything that does to the system's programs.
    std::vector<std::string> clean{"PATH=/usr/local/bin:/usr/bin:/bin",
                                   // ffmpeg works in the C locale, and the program reads its
                                   // numbers and error words as the C locale writes them, whatever
                                   // the user's language: a library that took the user's locale
                                   // would write decimal commas into the progress.
                                   "LC_ALL=C.UTF-8"};
    // The user's time zone, so that a time ffmpeg writes from the clock (a
    // name made with strftime) is the user's local time. It names a zone,
    // no secret.
    for (const char* const* variable = environment; variable && *variable; ++variable) {
        if (std::strncmp(*variable, "TZ=", 3) == 0)
            clean.emplace_back(*variable);
    }
    return clean;
}

std::string LocateFfmpeg(const char* adapterArgument0, std::string& reason)
{
    const std::string beside = AdapterFolder(adapterArgument0) + "ffmpeg";
    if (IsRegularFile(beside))
        return beside;
    const char* pathVariable = std::getenv("PATH");
    const std::string path = pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        // An empty entry would mean the current folder, which is never searched.
        if (end > start) {
            const std::string candidate = path.substr(start, end - start) + "/ffmpeg";
            if (IsRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    reason = "no ffmpeg beside the adapter or on PATH";
    return std::string();
}

FfmpegResult RunFfmpeg(const FfmpegRun& run)
{
    const std::string& program = run.program;
    const std::vector<std::string>& arguments = run.arguments;
    FfmpegResult result;
    int wake[2];
    int output[2];
    int status[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(output, O_CLOEXEC) != 0 || pipe2(status, O_CLOEXEC) != 0) {
        result.failure = std::strerror(errno);
        return result;
    }
    InstallHandlers(wake[1]);

    std::vector<std::string> argumentCopies;
    argumentCopies.push_back(program);
    argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argumentCopies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = FfmpegEnvironment(environ);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        result.failure = std::strerror(errno);
        return result;
    }
    if (child == 0)
        ExecChild(parent, output[1], status[1], run, argv, envp);
    close(output[1]);
    close(status[1]);

    Output out;
    const auto reap = [&] {
        int ignored;
        while (waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
        }
        close(output[0]);
    };
    ConfinementReport report{};
    const bool reported = ReadFully(status[0], &report, sizeof report) == sizeof report;
    if (reported) {
        result.confinement = OutcomeOf(report);
        out.write(DescribeConfinement(result.confinement, run.outputDescriptor >= 0));
    }
    int execError = 0;
    const bool execFailed = reported && ReadFully(status[0], &execError, sizeof execError) == sizeof execError;
    close(status[0]);
    if (reported && result.confinement.kind == ConfinementOutcome::Kind::Failed) {
        reap();
        return result;
    }
    if (execFailed) {
        reap();
        result.failure = program + ": " + std::strerror(execError);
        return result;
    }
    result.started = true;

    RecordSplitter splitter;
    const auto relay = [&out, &run, &result](const std::string& record) {
        const std::string shown = ShowNames(record, run.shownNames);
        if (result.refusedReader.empty())
            result.refusedReader = RefusedReaderIn(shown);
        if (!result.outOfMemory && run.memoryBoundMiB != 0)
            result.outOfMemory = SaysOutOfMemory(shown);
        out.write(RewriteRefusal(RewriteRecord(shown)));
    };
    bool outputEnded = false;
    bool exited = false;
    bool killed = false;
    int childStatus = 0;
    Clock::time_point lastData = Clock::now();
    Clock::time_point exitedAt;
    Clock::time_point stopDeadline;
    char buffer[65536];

    for (;;) {
        if (!exited && waitpid(child, &childStatus, WNOHANG) == child) {
            exited = true;
            exitedAt = Clock::now();
        }
        if (exited && outputEnded)
            break;
        const Clock::time_point quietSince = lastData > exitedAt ? lastData : exitedAt;
        if (exited && Clock::now() - quietSince >= OutputGraceAfterExit)
            break;

        int timeout = -1;
        if (splitter.hasPartial())
            timeout = Sooner(timeout, MillisecondsUntil(lastData + PartialRecordDelay));
        if (result.stopSignal != 0 && !exited && !killed)
            timeout = Sooner(timeout, MillisecondsUntil(stopDeadline));
        if (exited)
            timeout = Sooner(timeout, MillisecondsUntil(quietSince + OutputGraceAfterExit));

        pollfd fds[2] = {{wake[0], POLLIN, 0}, {output[0], POLLIN, 0}};
        const int ready = poll(fds, outputEnded ? 1 : 2, timeout);
        if (ready < 0 && errno != EINTR)
            break;

        unsigned char signals[64];
        ssize_t count;
        while ((count = read(wake[0], signals, sizeof signals)) > 0) {
            for (ssize_t i = 0; i < count; ++i) {
                if (signals[i] == SIGCHLD)
                    continue;
                if (!exited)
                    kill(child, signals[i]);
                if (result.stopSignal == 0) {
                    result.stopSignal = signals[i];
                    stopDeadline = Clock::now() + StopGrace;
                }
            }
        }

        if (!outputEnded && ready > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t length = read(output[0], buffer, sizeof buffer);
            if (length > 0) {
                splitter.feed(buffer, static_cast<std::size_t>(length));
                std::string record;
                while (splitter.next(record))
                    relay(record);
                lastData = Clock::now();
            } else if (length == 0 || (errno != EINTR && errno != EAGAIN)) {
                outputEnded = true;
            }
        }
        if (splitter.hasPartial() && (outputEnded || Clock::now() - lastData >= PartialRecordDelay))
            relay(splitter.takePartial());
        if (result.stopSignal != 0 && !exited && !killed && Clock::now() >= stopDeadline) {
            kill(child, SIGKILL);
            killed = true;
        }
    }
    if (splitter.hasPartial())
        relay(splitter.takePartial());
    if (!exited) {
        while (waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
        }
    }
    close(output[0]);
    result.exitCode = ExitCodeOf(childStatus);
    if (WIFSIGNALED(childStatus) && result.stopSignal == 0)
        result.crashSignal = WTERMSIG(childStatus);
    return result;
}

} // namespace wmaspi
