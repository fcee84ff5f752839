#pragma once

#include "relay/connection/RelayMemoryBlock.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace boost::interprocess
{
class mapped_region;
}

namespace sv
{
class SonvellaRelayAudioProcessor;

/** The relay's end of the pipe to the collaboration client (the relay is the
    client) and the owner of the shared segment's mapping. Callbacks run on the
    message thread; the connection threads open and drop the pipe. */
class SvProcessConnection final : public juce::InterprocessConnection
{
public:
    SvProcessConnection();

    /** Removes the segment when the collaboration client is not online, then
        drops the pipe and the mapping. */
    ~SvProcessConnection() override;

    /** Sets the processor whose state the received commands change. */
    void setOwner (SonvellaRelayAudioProcessor* processor) noexcept { owner = processor; }

    /** Opens or creates the segment (for this user alone), sizes it, maps it
        and marks the relay online in it. Does nothing when it is mapped
        already; on failure, or when the segment belongs to another account
        or is no shared-memory object, logs why and leaves the relay without
        a segment. */
    void createSharedMemory();

    /** The mapped record, or null while the segment is not mapped. Any thread. */
    RelayMemoryBlock* sharedBlock() const noexcept { return shared.load (std::memory_order_acquire); }

    /** Sends a text's bytes as one message; false when the pipe is not open. */
    bool sendText (const juce::String& text);

    /** Drops this end, when the collaboration client closed the pipe or
        went offline without the connection noticing (JUCE's FIFOs on Linux),
        and runs connectionLost on the message thread, as a noticed loss
        would. JUCE withdraws the loss that a disconnect posts itself, unless
        the message thread happens to take it in time. */
    void dropPipe();

    /** True from a connection made until the next connection lost, or until
        the connection that made it is destroyed, of any relay connection in
        the process. */
    static bool isPipeConnected() noexcept;

    void connectionMade() override;
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;

private:
    SonvellaRelayAudioProcessor* owner = nullptr;
    // Message thread only: the loss of one connection is handled once, though
    // both JUCE's reader and the server check may report it.
    bool connectionOpen = false;
    std::unique_ptr<boost::interprocess::mapped_region> sharedRegion;
    std::atomic<RelayMemoryBlock*> shared { nullptr };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SvProcessConnection)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SvProcessConnection)
};
} // namespace sv
