/*
 * Without Landlock here, ffmpeg always runs Unconfined and socketsRefused stays false.
 */
#include "Confinement.h"

namespace wmaspi {

ConfinementOutcome ConfineThisProcess(const ConfinementRequest&)
{
    ConfinementOutcome outcome;
    outcome.kind = ConfinementOutcome::Kind::Unconfined;
    outcome.reason = "this system has no Landlock";
    return outcome;
}

} // namespace wmaspi
