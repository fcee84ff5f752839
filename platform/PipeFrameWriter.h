#pragma once

#include <juce_events/juce_events.h>

namespace sv::platform
{
/** Writes whole frames (magic number, length, payload) into the side of a
    named pipe that the peer reads, giving up after a time-out.

    JUCE's own pipe write waits without end once the peer stops reading (the
    host's pipe has no time-out, because its reads must not have one), so
    the host writes through this instead. A frame that the peer does not take
    in time never leaves half of itself in the pipe for good: its rest goes
    out ahead of the next frame, so the peer always reads whole frames. Not
    thread-safe: the caller serialises writes.

    Linux writes into the FIFO of the pipe's outgoing side itself. A Windows
    named pipe has one server handle, owned by the connection's own pipe, so
    there the frame goes through that pipe's write, which cancels itself at
    the time-out. */
class PipeFrameWriter final
{
public:
    /** A writer for the pipe that connection created. */
    explicit PipeFrameWriter (juce::InterprocessConnection& connection) : connection (connection) {}
    ~PipeFrameWriter();

    enum class Result
    {
        written,   ///< the whole frame is in the pipe
        noReader,  ///< the peer is gone (or never opened its end)
        timedOut,  ///< the peer took nothing of the frame in time: it was dropped
        deferred   ///< the peer took part of the frame in time: the rest goes out before the next one
    };

    /** Writes one frame into the pipe created under pipeName (the server's
        outgoing side), opening it on first use. */
    Result write (const juce::String& pipeName, juce::uint32 magic, const juce::MemoryBlock& payload, int timeoutMs);

    /** Forgets the pipe and any unsent rest of a frame; the next write opens it again. */
    void close();

    /** Limits a pipe to its owner, so no other account can read what is sent
        or speak for the peer. False when the pipe's files are not this
        user's (someone else made them) and so cannot be limited. */
    static bool restrictToOwner (const juce::String& pipeName);

private:
    /** Writes bytes until all are in or the deadline passes; counts what went in. */
    Result writeBytes (const void* data, size_t size, juce::uint32 deadline, size_t& written);

    juce::InterprocessConnection& connection;
    int descriptor = -1;
    juce::MemoryBlock frame;
    juce::MemoryBlock unsent;

    JUCE_DECLARE_NON_COPYABLE (PipeFrameWriter)
};
} // namespace sv::platform
