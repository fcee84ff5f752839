// JUCE's single-instance check is per session on Windows, the scope wanted,
// so the program keeps it there and claims nothing itself.
#include "Platform.h"

namespace sv::platform
{
bool ownInstanceCheckNeeded()
{
    return false;
}

std::unique_ptr<InstanceClaim> claimInstance (const std::string&, const std::string&)
{
    return std::make_unique<InstanceClaim>();
}
} // namespace sv::platform
