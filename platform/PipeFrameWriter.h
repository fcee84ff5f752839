#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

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
    named pipe has one server handle, owned by the connection's own pipe, and
    JUCE's write there takes back what the peer has not read yet when it
    gives up; so on Windows a frame goes out through the connection on a
    thread of the writer's own, without a time-out, and the caller waits for
    it only until its own time-out. That needs a pipe created without a
    time-out (as the host's is), and the pipe must be closed before the
    writer is destroyed. */
class PipeFrameWriter final
{
public:
    /** A writer for the pipe that connection created. */
    explicit PipeFrameWriter (juce::InterprocessConnection& connection);
    ~PipeFrameWriter();

    enum class Result
    {
        written,   ///< the whole frame is in the pipe
        noReader,  ///< the peer is gone (or never opened its end)
        timedOut,  ///< the frame was dropped: the peer took nothing of it (or of the previous frame's rest) in time
        deferred   ///< the frame did not go out whole in time: its rest goes out before the next one
    };

    /** Writes one frame into the pipe created under pipeName (the server's
        outgoing side), opening it on first use. */
    Result write (const juce::String& pipeName, juce::uint32 magic, const juce::MemoryBlock& payload, int timeoutMs);

    /** Forgets the pipe and any unsent rest of a frame (on Windows a frame
        already under way ends with the pipe); the next write opens it again. */
    void close();

    /** Creates a pipe through create (the connection's createPipe, which
        must accept an existing pipe of that name) so that only this user can
        open it, from the moment it exists: no other account can read what is
        sent or speak for the peer. False when create fails, or when the pipe
        is another account's (it made one of that name first), is not a pipe
        or cannot be limited (create is then not called), and when, once
        create has run, the names no longer hold the user's own FIFOs closed
        to others; the caller then closes whatever create opened. */
    static bool createForOwnerOnly (const juce::String& pipeName, const std::function<bool()>& create);

private:
    /** Writes bytes until all are in or the deadline passes; counts what went in. */
    Result writeBytes (const void* data, size_t size, juce::uint32 deadline, size_t& written);

    juce::InterprocessConnection& connection;
    int descriptor = -1;
    juce::MemoryBlock frame;
    juce::MemoryBlock unsent;
    struct Sender;
    std::unique_ptr<Sender> sender; // Windows: the thread that carries each frame out whole

    JUCE_DECLARE_NON_COPYABLE (PipeFrameWriter)
};
} // namespace sv::platform
