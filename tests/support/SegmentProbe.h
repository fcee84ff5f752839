#pragma once

#include "relay/connection/RelayMemoryBlock.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace sv::test
{
/** A test's own look into a relay segment by name, and its removal: so tests
    read what the relay wrote without going through the stand-in client. */
class SegmentProbe final
{
public:
    /** A per-test segment name that no other run uses. */
    static juce::String uniqueName();

    /** Remembers the name; removes the segment, if any, when destroyed. */
    explicit SegmentProbe (juce::String name);
    ~SegmentProbe();

    const juce::String& name() const noexcept { return segmentName; }

    /** Whether a segment of that name exists now. */
    bool exists() const;

    /** Maps the segment when it exists; null when it does not (yet). The
        mapping is kept for later calls. */
    const RelayMemoryBlock* block();

private:
    struct Mapping;
    juce::String segmentName;
    std::unique_ptr<Mapping> mapping;
};
} // namespace sv::test
