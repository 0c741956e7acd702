// Run by the adapter in place of ffmpeg, to show from the inside what a
// confined encoder may do. It takes ffmpeg's command line as the adapter
// builds it, plus switches of its own anywhere before its output:
//   -standin-read PATH     a file to try to read
//   -standin-write PATH    a file to try to create
//   -standin-connect PORT  a TCP port on the loopback address to try to reach
// and tries, in this order, to read the input and the file to read, to
// create the file to write and one beside its output, to reach the port, to
// open a UDP socket and to write its output. It prints one line for each: "<what>: allowed" or
// "<what>: refused (<reason>)", then "data bound: <MiB>" (or "none"), the
// bound on its data it was started with, and always ends well.
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

void Report(const std::string& what, bool allowed, int error)
{
    if (allowed)
        std::printf("%s: allowed\n", what.c_str());
    else
        std::printf("%s: refused (%s)\n", what.c_str(), std::strerror(error));
    std::fflush(stdout);
}

std::string WithoutScheme(const std::string& name)
{
    return name.rfind("file:", 0) == 0 ? name.substr(5) : name;
}

void TryRead(const std::string& what, const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char byte;
    const bool allowed = descriptor >= 0 && read(descriptor, &byte, 1) >= 0;
    const int error = errno;
    if (descriptor >= 0)
        close(descriptor);
    Report(what, allowed, error);
}

void TryWrite(const std::string& what, const std::string& path, int flags)
{
    const int descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0644);
    static const char text[] = "written by the stand-in\n";
    const bool allowed = descriptor >= 0 && write(descriptor, text, sizeof text - 1) == ssize_t(sizeof text - 1);
    const int error = errno;
    if (descriptor >= 0)
        close(descriptor);
    Report(what, allowed, error);
}

void TryConnect(int port)
{
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        Report("connect to port " + std::to_string(port), false, errno);
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool allowed = connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    close(descriptor);
    Report("connect to port " + std::to_string(port), allowed, error);
}

void TryUdp()
{
    const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int error = errno;
    if (descriptor >= 0)
        close(descriptor);
    Report("open a UDP socket", descriptor >= 0, error);
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string input;
    std::string readPath;
    std::string writePath;
    int port = 0;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-i")
            input = WithoutScheme(arguments[i + 1]);
        else if (arguments[i] == "-standin-read")
            readPath = arguments[i + 1];
        else if (arguments[i] == "-standin-write")
            writePath = arguments[i + 1];
        else if (arguments[i] == "-standin-connect")
            port = std::atoi(arguments[i + 1].c_str());
    }
    // A conversion's last argument is its output; a probe has none.
    const std::string last = arguments.empty() ? std::string() : arguments.back();
    const std::string output = last.rfind("file:", 0) == 0 && WithoutScheme(last) != input ? WithoutScheme(last) : "";

    if (!input.empty())
        TryRead("read the input", input);
    if (!readPath.empty())
        TryRead("read " + readPath, readPath);
    if (!writePath.empty())
        TryWrite("write " + writePath, writePath, O_CREAT | O_EXCL);
    if (!output.empty())
        TryWrite("write beside the output", output.substr(0, output.rfind('/') + 1) + "beside.txt", O_CREAT | O_EXCL);
    if (port > 0)
        TryConnect(port);
    TryUdp();
    if (!output.empty())
        TryWrite("write the output", output, O_TRUNC);
    struct rlimit data {
    };
    getrlimit(RLIMIT_DATA, &data);
    if (data.rlim_cur == RLIM_INFINITY)
        std::printf("data bound: none\n");
    else
        std::printf("data bound: %llu\n", static_cast<unsigned long long>(data.rlim_cur / (1024 * 1024)));
    return 0;
}
