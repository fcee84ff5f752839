#pragma once

#include <juce_core/juce_core.h>

namespace sv
{
/** Names of the channels between the processes of the system. Each can be
    replaced through an environment variable, so that test runs use channels
    of their own (a pipe given as an absolute path) and never meet a real
    installation. */
namespace ChannelNames
{
    /** The host's pipe: "svStandalone", or $SONVELLA_HOST_PIPE. */
    juce::String hostPipe();

    /** The relay's pipe: "RelayConnection", or $SONVELLA_RELAY_PIPE. */
    juce::String relayPipe();

    /** The relay's shared segment: "RelayMemory", or $SONVELLA_RELAY_SEGMENT. */
    juce::String relaySegment();
} // namespace ChannelNames
} // namespace sv
