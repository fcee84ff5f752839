/*
 * Each name is read from its environment variable on every call, and an empty variable counts as
 * unset.
 */
#include "toolkit/core/ChannelNames.h"

namespace sv::ChannelNames
{
namespace
{
juce::String fromEnvironment (const char* variable, const char* systemName)
{
    // An empty default means an unset variable gives "", which then selects the system name.
    auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
    return value.isNotEmpty() ? value : juce::String (systemName);
}
} // namespace

juce::String hostPipe()     { return fromEnvironment ("SONVELLA_HOST_PIPE", "svStandalone"); }
juce::String relayPipe()    { return fromEnvironment ("SONVELLA_RELAY_PIPE", "RelayConnection"); }
juce::String relaySegment() { return fromEnvironment ("SONVELLA_RELAY_SEGMENT", "RelayMemory"); }
} // namespace sv::ChannelNames
