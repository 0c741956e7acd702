// Runs a program as if the kernel had no Landlock: a seccomp filter makes
// Landlock's system calls fail with ENOSYS, as on a kernel built without
// it, and stays in force for the program and everything it starts.
//
// Usage: without_landlock PROGRAM [ARGUMENT...]
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr unsigned LandlockCreateRuleset = 444;
constexpr unsigned LandlockRestrictSelf = 446;

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: without_landlock PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, LandlockCreateRuleset, 0, 2),
        BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, LandlockRestrictSelf, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{};
    filter.len = sizeof program / sizeof program[0];
    filter.filter = program;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
        std::fprintf(stderr, "without_landlock: cannot install the filter: %s\n", std::strerror(errno));
        return 2;
    }
    execv(argv[1], argv + 1);
    std::fprintf(stderr, "without_landlock: cannot run %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
