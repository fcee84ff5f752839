/*
 * POSIX side of PipeFrameWriter: it opens the "_out" FIFO that JUCE made for the pipe without
 * blocking, and writes one length-prefixed frame. When the pipe is full it waits with poll until a
 * deadline. The descriptor stays open across writes, even after a time-out or a failed write, and
 * only close() releases it. restrictToOwner sets both FIFOs of a pipe to owner read/write.
 */
#include "host/pipe/PipeFrameWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv
{
namespace
{
// Where JUCE places a pipe of this name: absolute names are paths.
juce::String pathOf (const juce::String& pipeName)
{
    // A relative name such as "svStandalone" maps to /tmp/svStandalone, after createLegalFileName
    // has removed characters that are not allowed in file names.
    return juce::File::isAbsolutePath (pipeName) ? pipeName : "/tmp/" + juce::File::createLegalFileName (pipeName);
}
} // namespace

PipeFrameWriter::~PipeFrameWriter()
{
    close();
}

void PipeFrameWriter::close()
{
    if (descriptor >= 0)
        ::close (descriptor);

    descriptor = -1;
}

void PipeFrameWriter::restrictToOwner (const juce::String& pipeName)
{
    // Sets mode 0600 on both direction FIFOs. Failures, such as a FIFO that does not exist yet,
    // are ignored.
    for (auto* suffix : { "_in", "_out" })
        ::chmod ((pathOf (pipeName) + suffix).toRawUTF8(), S_IRUSR | S_IWUSR);
}

PipeFrameWriter::Result PipeFrameWriter::write (const juce::String& pipeName, juce::uint32 magic,
                                                const juce::MemoryBlock& payload, int timeoutMs)
{
    if (descriptor < 0)
    {
        // Without blocking, opening for writing succeeds only while the peer has its end open.
        descriptor = ::open ((pathOf (pipeName) + "_out").toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

        if (descriptor < 0)
            return Result::noReader;
    }

    // The header is two little-endian 32-bit words, the magic number and then the payload size, so
    // a 10-byte payload makes an 18-byte frame.
    const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (magic),
                                     juce::ByteOrder::swapIfBigEndian ((juce::uint32) payload.getSize()) };
    frame.replaceAll (header, sizeof (header));
    frame.append (payload.getData(), payload.getSize());

    auto* data = static_cast<const char*> (frame.getData());
    size_t remaining = frame.getSize();
    // The time-out covers the whole frame, not each write call; with 500 ms, every retry shares
    // the same deadline.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (remaining > 0)
    {
        // Non-blocking writes can take only part of the frame. The loop moves past what was taken
        // and writes the rest.
        auto written = ::write (descriptor, data, remaining);

        if (written > 0)
        {
            data += written;
            remaining -= (size_t) written;
            continue;
        }

        if (written < 0 && errno == EINTR)
            continue;

        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return Result::noReader; // EPIPE (JUCE's pipe ignores SIGPIPE): the peer closed its end

        // EAGAIN, and a write that takes nothing, both land here: the loop waits for room until
        // the deadline, then reports timedOut with the rest of the frame unsent.
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline)
            return Result::timedOut;

        // The result of poll is not checked. The loop writes again and checks the deadline again
        // in any case.
        pollfd waitForRoom { descriptor, POLLOUT, 0 };
        ::poll (&waitForRoom, 1, (int) (deadline - now));
    }

    return Result::written;
}
} // namespace sv
