#pragma once

#include <juce_core/juce_core.h>

namespace sv
{
/** Writes whole frames (magic number, length, payload) into the side of a
    named pipe that the peer reads, giving up after a time-out.

    JUCE's own pipe write waits without end once the peer stops reading (the
    host's pipe has no time-out, because its reads must not have one), so
    the host writes through this instead. Not thread-safe: the caller
    serialises writes. */
class PipeFrameWriter final
{
public:
    PipeFrameWriter() = default;
    ~PipeFrameWriter();

    enum class Result
    {
        written,   ///< the whole frame is in the pipe
        noReader,  ///< the peer is gone (or never opened its end)
        timedOut   ///< the peer did not take the frame in time; part of it may be in the pipe
    };

    /** Writes one frame into the pipe created under pipeName (the server's
        outgoing side), opening it on first use. */
    Result write (const juce::String& pipeName, juce::uint32 magic, const juce::MemoryBlock& payload, int timeoutMs);

    /** Forgets the pipe; the next write opens it again. */
    void close();

    /** Limits a pipe that this process created to its own user, so no other
        account can read what is sent or speak for the peer. */
    static void restrictToOwner (const juce::String& pipeName);

private:
    int descriptor = -1;
    juce::MemoryBlock frame;

    JUCE_DECLARE_NON_COPYABLE (PipeFrameWriter)
};
} // namespace sv
