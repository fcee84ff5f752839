#pragma once

#include "relay/connection/RelayMemoryBlock.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace sv::standin
{
/** The collaboration client's view of the relay's shared segment: opens (or
    creates) it, sets the client's flags and reads the audio the relay wrote. */
class RelaySegmentReader final
{
public:
    /** Receives each run of samples read: left, right, count. */
    using AudioSink = std::function<void (const float*, const float*, int)>;

    RelaySegmentReader();
    ~RelaySegmentReader();

    /** Opens the segment by name (created for this user alone; one of
        another account is refused); returns an error text, empty on success. */
    juce::String open (const juce::String& name);

    bool isOpen() const noexcept { return block != nullptr; }

    /** Unmaps the segment, and removes it when the relay has not mapped it
        (relayOnline clear): nobody needs it any more. */
    void close();

    /** Sets one of the client's fields: listenRequested, peerOnline or
        readPosition. False for any other name or a value out of range. */
    bool set (const juce::String& field, int value);

    /** Reads what the relay wrote since the last call: from readPosition up to
        writePosition, or from 0 when the relay started over; then advances
        readPosition. Returns the number of samples per channel read. */
    int read (const AudioSink& sink);

    /** The value of a field by its name (positions and flags); -1 when the
        segment is not open or no field has that name. */
    int get (const juce::String& field) const;

private:
    struct Mapping;
    std::unique_ptr<Mapping> mapping;
    RelayMemoryBlock* block = nullptr;
    juce::String segmentName;
};
} // namespace sv::standin
