// Confines itself exactly as the adapter's probe worker does, then shows
// from the inside what a worker taken over by a hostile file could do:
//   standin_probeworker READ WRITE PORT
// tries to read the file READ, to create the file WRITE, to write into
// READ, to reach the TCP port PORT on the loopback address and to open a
// UDP and a local socket. It prints the worker's confinement, then one line
// for each try: "<what>: allowed" or "<what>: refused (<reason>)".
#include "Confinement.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void Report(const std::string& what, bool allowed, int error)
{
    if (allowed)
        std::printf("%s: allowed\n", what.c_str());
    else
        std::printf("%s: refused (%s)\n", what.c_str(), std::strerror(error));
}

void TryOpen(const std::string& what, const std::string& path, int flags)
{
    const int descriptor = open(path.c_str(), flags | O_CLOEXEC, 0644);
    const int error = errno;
    if (descriptor >= 0)
        close(descriptor);
    Report(what, descriptor >= 0, error);
}

void TrySocket(const std::string& what, int family, int type, int port)
{
    const int descriptor = socket(family, type | SOCK_CLOEXEC, 0);
    int error = errno;
    bool allowed = descriptor >= 0;
    if (allowed && port > 0) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        allowed = connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        error = errno;
    }
    if (descriptor >= 0)
        close(descriptor);
    Report(what, allowed, error);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const wmaspi::ConfinementOutcome outcome = wmaspi::ConfineThisProcess(wmaspi::ProbeWorkerRequest());
    std::printf("%s", wmaspi::DescribeConfinement(outcome, false).c_str());
    if (outcome.kind == wmaspi::ConfinementOutcome::Kind::Failed)
        return 1;
    TryOpen("read", argv[1], O_RDONLY);
    TryOpen("create", argv[2], O_WRONLY | O_CREAT | O_EXCL);
    TryOpen("write", argv[1], O_WRONLY);
    TrySocket("connect", AF_INET, SOCK_STREAM, std::atoi(argv[3]));
    TrySocket("udp", AF_INET, SOCK_DGRAM, 0);
    TrySocket("local", AF_UNIX, SOCK_STREAM, 0);
    return 0;
}
