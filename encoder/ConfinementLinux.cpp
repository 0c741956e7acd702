#include "Confinement.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace wmaspi {

namespace {

// Landlock's interface as the kernel's user-space API defines it. Declared
// here because the system headers of the distributions we build on stop at
// its first versions, while the kernels they run offer later ones.
#ifndef __NR_landlock_create_ruleset
#define __NR_landlock_create_ruleset 444
#endif
#ifndef __NR_landlock_add_rule
#define __NR_landlock_add_rule 445
#endif
#ifndef __NR_landlock_restrict_self
#define __NR_landlock_restrict_self 446
#endif

constexpr unsigned CreateRulesetVersion = 1U << 0;
constexpr int RulePathBeneath = 1;

struct RulesetAttr {
    std::uint64_t handledAccessFs;
    std::uint64_t handledAccessNet; // ABI 4
    std::uint64_t scoped;           // ABI 6
};

struct PathBeneathAttr {
    std::uint64_t allowedAccess;
    std::int32_t parentFd;
} __attribute__((packed));

constexpr std::uint64_t FsExecute = 1ULL << 0;
constexpr std::uint64_t FsWriteFile = 1ULL << 1;
constexpr std::uint64_t FsReadFile = 1ULL << 2;
constexpr std::uint64_t FsReadDir = 1ULL << 3;
// Bits 4 to 12: removing and making files, folders, devices, pipes, sockets
// and links.
constexpr std::uint64_t FsAbi1 = (1ULL << 13) - 1;
constexpr std::uint64_t FsRefer = 1ULL << 13;    // ABI 2: renaming and linking across folders
constexpr std::uint64_t FsTruncate = 1ULL << 14; // ABI 3
constexpr std::uint64_t FsIoctlDev = 1ULL << 15; // ABI 5
// What a rule on a file (rather than a folder) may grant.
constexpr std::uint64_t FsFileRights = FsExecute | FsWriteFile | FsReadFile | FsTruncate | FsIoctlDev;

constexpr std::uint64_t NetBindTcp = 1ULL << 0;    // ABI 4
constexpr std::uint64_t NetConnectTcp = 1ULL << 1; // ABI 4

constexpr std::uint64_t ScopeAbstractUnixSocket = 1ULL << 0; // ABI 6
constexpr std::uint64_t ScopeSignal = 1ULL << 1;             // ABI 6

int LandlockAbi()
{
    return int(syscall(__NR_landlock_create_ruleset, nullptr, 0, CreateRulesetVersion));
}

// Every right the running kernel knows is handled, so that whatever no rule
// grants is refused.
RulesetAttr HandledBy(int abi)
{
    RulesetAttr attr{};
    attr.handledAccessFs = FsAbi1;
    if (abi >= 2)
        attr.handledAccessFs |= FsRefer;
    if (abi >= 3)
        attr.handledAccessFs |= FsTruncate;
    if (abi >= 5)
        attr.handledAccessFs |= FsIoctlDev;
    if (abi >= 4)
        attr.handledAccessNet = NetBindTcp | NetConnectTcp;
    if (abi >= 6)
        attr.scoped = ScopeAbstractUnixSocket | ScopeSignal;
    return attr;
}

std::uint64_t RightsOf(Grant::Access access)
{
    switch (access) {
    case Grant::Access::Read:
        return FsReadFile;
    case Grant::Access::ReadExecute:
        return FsReadFile | FsExecute;
    case Grant::Access::ReadList:
        return FsReadFile | FsReadDir;
    }
    return 0;
}

std::string Failure(const char* what, const std::string& path, int error)
{
    return std::string(what) + (path.empty() ? "" : " '" + path + "'") + ": " + std::strerror(error);
}

// Grants `rights` beneath the file or folder open as `descriptor`, as far as
// the kernel handles them and such an object can have them.
bool AddRule(int ruleset, int descriptor, std::uint64_t rights, std::uint64_t handled, std::string& problem,
             const std::string& path)
{
    struct stat info {
    };
    if (fstat(descriptor, &info) != 0) {
        problem = Failure("cannot look at", path, errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode))
        rights &= FsFileRights;
    PathBeneathAttr rule{};
    rule.allowedAccess = rights & handled;
    rule.parentFd = descriptor;
    if (rule.allowedAccess == 0)
        return true;
    if (syscall(__NR_landlock_add_rule, ruleset, RulePathBeneath, &rule, 0) != 0) {
        problem = Failure("cannot grant access to", path, errno);
        return false;
    }
    return true;
}

// Opens `path` for a rule. A path that does not exist on this machine, or
// that this user cannot reach anyway, needs no rule.
bool AddPathRule(int ruleset, const std::string& path, std::uint64_t rights, std::uint64_t handled,
                 std::string& problem)
{
    const int descriptor = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT || errno == ENOTDIR || errno == EACCES;
    const bool added = AddRule(ruleset, descriptor, rights, handled, problem, path);
    close(descriptor);
    return added;
}

bool RestrictWithLandlock(int abi, const ConfinementRequest& request, std::string& problem)
{
    const RulesetAttr attr = HandledBy(abi);
    const int ruleset = int(syscall(__NR_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (ruleset < 0) {
        problem = Failure("cannot create a Landlock ruleset", std::string(), errno);
        return false;
    }
    const std::uint64_t handled = attr.handledAccessFs;
    bool ok = true;
    for (const Grant& grant : SystemGrants())
        ok = ok && AddPathRule(ruleset, grant.path, RightsOf(grant.access), handled, problem);
    ok = ok && AddPathRule(ruleset, request.program, FsReadFile | FsExecute, handled, problem);
    if (ok && !request.input.empty())
        ok = AddPathRule(ruleset, request.input, FsReadFile, handled, problem);
    if (ok && request.readAnyFile)
        ok = AddPathRule(ruleset, "/", FsReadFile, handled, problem);
    // The output is the file the adapter created, named by its descriptor,
    // so that nothing put in its place since can be what is granted.
    if (ok && request.outputDescriptor >= 0)
        ok = AddRule(ruleset, request.outputDescriptor, FsReadFile | FsWriteFile | FsTruncate, handled, problem,
                     "the output");
    // No rule grants a TCP port: with the network rights handled, binding
    // and connecting are refused.
    if (ok && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        problem = Failure("cannot set no-new-privileges", std::string(), errno);
        ok = false;
    }
    if (ok && syscall(__NR_landlock_restrict_self, ruleset, 0) != 0) {
        problem = Failure("cannot enforce the Landlock ruleset", std::string(), errno);
        ok = false;
    }
    close(ruleset);
    return ok;
}

#if defined(__x86_64__)
constexpr std::uint32_t NativeArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t NativeArch = AUDIT_ARCH_AARCH64;
#endif

// Refuses new sockets of every family, local (AF_UNIX) ones included,
// io_uring (whose requests would not pass through this filter) and opening
// files by handle (which takes no path). A conversion needs no socket: run
// under strace, ffmpeg 5.1 made none in a probe or through any shipped
// profile. Local sockets with a path (a desktop session's bus, a service's
// control socket) are refused here because Landlock fences in only the
// abstract ones. A connected pair (socketpair) reaches nothing outside and
// stays allowed. System calls of another architecture, which a process can
// still make on some machines, are refused whole, so that no other
// numbering gets round the filter.
bool RefuseSockets()
{
#if defined(__x86_64__) || defined(__aarch64__)
    constexpr std::uint32_t ArchAt = offsetof(struct seccomp_data, arch);
    constexpr std::uint32_t NumberAt = offsetof(struct seccomp_data, nr);
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ArchAt),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, NativeArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, NumberAt),
#if defined(__x86_64__)
        // The x32 calls share the architecture and differ by this bit.
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, __X32_SYSCALL_BIT, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open_by_handle_at, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
    };
    sock_fprog filter{};
    filter.len = static_cast<unsigned short>(sizeof program / sizeof program[0]);
    filter.filter = program;
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
#else
    return false;
#endif
}

} // namespace

ConfinementOutcome ConfineThisProcess(const ConfinementRequest& request)
{
    ConfinementOutcome outcome;
    const int abi = LandlockAbi();
    if (abi < 0) {
        const int error = errno;
        outcome.kind = ConfinementOutcome::Kind::Unconfined;
        if (error == ENOSYS)
            outcome.reason = "this kernel has no Landlock";
        else if (error == EOPNOTSUPP)
            outcome.reason = "Landlock is turned off in this kernel";
        else
            outcome.reason = Failure("Landlock cannot be used", std::string(), error);
    } else {
        outcome.landlockAbi = abi;
        if (!RestrictWithLandlock(abi, request, outcome.reason)) {
            outcome.kind = ConfinementOutcome::Kind::Failed;
            return outcome;
        }
        outcome.kind = ConfinementOutcome::Kind::Confined;
    }
    outcome.socketsRefused = RefuseSockets();
    return outcome;
}

} // namespace wmaspi
