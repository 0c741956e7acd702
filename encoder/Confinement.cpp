/*
 * Shared parts of ffmpeg's confinement: the system paths every confined run is granted, the probe
 * worker's request, and the first log line naming the outcome. The Linux ConfineThisProcess turns
 * these grants into Landlock rules, and DescribeConfinement turns its outcome into text.
 */
#include "Confinement.h"

namespace wmaspi {

std::vector<Grant> SystemGrants()
{
    using Access = Grant::Access;
    // AddPathRule skips paths missing on a machine, so listing every lib folder variant costs
    // nothing.
    return {
        // Programs and libraries; on systems whose /lib folders are not
        // links into /usr they are folders of their own.
        {"/usr", Access::ReadExecute},
        {"/lib", Access::ReadExecute},
        {"/lib64", Access::ReadExecute},
        {"/lib32", Access::ReadExecute},
        {"/libx32", Access::ReadExecute},
        {"/etc/ld.so.cache", Access::Read},
        {"/dev/urandom", Access::Read},
        {"/proc/self", Access::Read},
        {"/sys/devices/system/cpu", Access::ReadList},
        {"/sys/devices/system/node", Access::ReadList},
    };
}

ConfinementRequest ProbeWorkerRequest()
{
    ConfinementRequest request;
    // Without input or an output descriptor, nothing is made writable.
    request.readAnyFile = true;
    return request;
}

std::string DescribeConfinement(const ConfinementOutcome& outcome, bool writesOutput)
{
    switch (outcome.kind) {
    case ConfinementOutcome::Kind::Confined: {
        std::string line = "wmaspi: confined (Landlock ABI " + std::to_string(outcome.landlockAbi) +
                           "): ffmpeg may read the system's programs and libraries and the input, ";
        line += writesOutput ? "write only the output file" : "write nothing";
        // Refused sockets are reported first because they cover every family; TCP rules exist only
        // from Landlock ABI 4.
        const bool tcpFenced = outcome.landlockAbi >= 4;
        if (outcome.socketsRefused)
            line += " and open no network connection";
        else if (tcpFenced)
            line += " and open no TCP connection";
        else
            line += "; the network is not fenced in";
        return line + ".\n";
    }
    case ConfinementOutcome::Kind::Unconfined:
        return "wmaspi: unconfined: " + outcome.reason + ", so ffmpeg may read and write whatever this user may; " +
               (outcome.socketsRefused ? "new network sockets are refused.\n"
                                       : "the network is not fenced in either.\n");
    case ConfinementOutcome::Kind::Failed:
        // Falls through to the message below, which also serves any unlisted kind value.
        break;
    }
    return "wmaspi: cannot confine ffmpeg: " + outcome.reason + "; nothing was run.\n";
}

} // namespace wmaspi
