#include "HeldFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

namespace wmaspi {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens the part `name` of the folder open as `base` when it is a folder
// and no link. A link fails with ELOOP, whatever it leads to.
int OpenPart(int base, const char* name)
{
    const int descriptor = openat(base, name, FolderFlags | O_NOFOLLOW);
    if (descriptor >= 0)
        return descriptor;
    const int error = errno;
    struct stat info {
    };
    // With O_DIRECTORY some kernels report a link as ENOTDIR.
    errno = fstatat(base, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode) ? ELOOP : error;
    return -1;
}

// Calls `step` for each part of `path` that names something ("" and "."
// name nothing), moving the descriptor `at` on to what it returns; false,
// with errno set and `at` closed, once a step fails.
template <typename Step> bool WalkParts(const std::string& path, int& at, Step step)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        const int next = step(at, part);
        const int error = errno;
        close(at);
        at = next;
        if (next < 0) {
            errno = error;
            return false;
        }
    }
    return true;
}

int OpenPartByPart(const std::string& path)
{
    int at = open(!path.empty() && path[0] == '/' ? "/" : ".", FolderFlags);
    if (at < 0)
        return -1;
    if (!WalkParts(path, at, [](int base, const std::string& part) { return OpenPart(base, part.c_str()); }))
        return -1;
    return at;
}

} // namespace

int OpenFolderWithoutLinks(const std::string& path)
{
    const std::string named = path.empty() ? std::string(".") : path;
#if defined(__linux__) && defined(__NR_openat2)
    open_how how{};
    how.flags = FolderFlags;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long descriptor = syscall(__NR_openat2, AT_FDCWD, named.c_str(), &how, sizeof how);
    if (descriptor >= 0)
        return int(descriptor);
    // Kernels before 5.6 have no openat2; some sandboxes refuse it.
    if (errno != ENOSYS && errno != EPERM && errno != E2BIG)
        return -1;
#endif
    return OpenPartByPart(named);
}

int MakeFoldersWithoutLinks(int base, const std::string& relative)
{
    int at = fcntl(base, F_DUPFD_CLOEXEC, 0);
    if (at < 0)
        return -1;
    const bool made = WalkParts(relative, at, [](int folder, const std::string& part) {
        if (mkdirat(folder, part.c_str(), 0777) != 0 && errno != EEXIST)
            return -1;
        return OpenPart(folder, part.c_str());
    });
    return made ? at : -1;
}

bool PathStillLeadsTo(const std::string& path, int held)
{
    const int now = OpenFolderWithoutLinks(path);
    if (now < 0)
        return false;
    struct stat found {
    };
    struct stat kept {
    };
    const bool same = fstat(now, &found) == 0 && fstat(held, &kept) == 0 && found.st_dev == kept.st_dev &&
                      found.st_ino == kept.st_ino;
    close(now);
    return same;
}

std::string FolderPartOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePartOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace wmaspi
