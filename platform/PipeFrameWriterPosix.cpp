#include "platform/PipeFrameWriter.h"

#include "platform/OwnObjectsLinux.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace sv::platform
{
namespace
{
// Where JUCE places a pipe of this name: absolute names are paths.
juce::String pathOf (const juce::String& pipeName)
{
    return juce::File::isAbsolutePath (pipeName) ? pipeName : "/tmp/" + juce::File::createLegalFileName (pipeName);
}
} // namespace

// Linux writes into the FIFO itself: nothing runs beside the caller.
struct PipeFrameWriter::Sender
{
};

PipeFrameWriter::PipeFrameWriter (juce::InterprocessConnection& connection) : connection (connection)
{
}

PipeFrameWriter::~PipeFrameWriter()
{
    close();
}

void PipeFrameWriter::close()
{
    if (descriptor >= 0)
        ::close (descriptor);

    descriptor = -1;
    unsent.reset();
}

bool PipeFrameWriter::createForOwnerOnly (const juce::String& pipeName, const std::function<bool()>& create)
{
    // JUCE makes the FIFOs readable by every account (0666 less the umask)
    // and takes ones that exist as they are: made here first, they are this
    // user's alone from their first moment.
    juce::StringArray made;

    for (auto* suffix : { "_in", "_out" })
    {
        const auto path = pathOf (pipeName) + suffix;
        bool madeNow = false;

        // Another account's name, a link or no FIFO: not used, as before.
        if (! makeOwnFifo (path.toStdString(), madeNow).empty())
        {
            for (auto& ours : made)
                ::unlink (ours.toRawUTF8());

            return false;
        }

        if (madeNow)
            made.add (path);
    }

    if (! create())
        return false;

    // What JUCE opens is found by name: the names must still hold FIFOs of
    // this user that no other account can open.
    for (auto* suffix : { "_in", "_out" })
        if (! isOwnFifoForOwnerOnly ((pathOf (pipeName) + suffix).toStdString()))
            return false;

    return true;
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

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    size_t written = 0;

    // The rest of a frame that timed out partway must precede anything new,
    // or the peer would read the new frame's bytes as the old one's.
    if (! unsent.isEmpty())
    {
        auto result = writeBytes (unsent.getData(), unsent.getSize(), deadline, written);
        unsent.removeSection (0, written);

        if (result != Result::written)
            return result == Result::noReader ? result : Result::timedOut;
    }

    const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (magic),
                                     juce::ByteOrder::swapIfBigEndian ((juce::uint32) payload.getSize()) };
    frame.replaceAll (header, sizeof (header));
    frame.append (payload.getData(), payload.getSize());

    // A frame of up to PIPE_BUF bytes goes into the pipe whole or not at all;
    // a longer one may stop partway.
    auto result = writeBytes (frame.getData(), frame.getSize(), deadline, written);

    if (result != Result::timedOut || written == 0)
        return result;

    unsent.replaceAll (static_cast<const char*> (frame.getData()) + written, frame.getSize() - written);
    return Result::deferred;
}

PipeFrameWriter::Result PipeFrameWriter::writeBytes (const void* data, size_t size, juce::uint32 deadline, size_t& written)
{
    auto* bytes = static_cast<const char*> (data);
    written = 0;

    while (written < size)
    {
        auto count = ::write (descriptor, bytes + written, size - written);

        if (count > 0)
        {
            written += (size_t) count;
            continue;
        }

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return Result::noReader; // EPIPE (JUCE's pipe ignores SIGPIPE): the peer closed its end

        const auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline)
            return Result::timedOut;

        pollfd waitForRoom { descriptor, POLLOUT, 0 };
        ::poll (&waitForRoom, 1, (int) (deadline - now));

        // The peer closing its end shows as an error on ours.
        if ((waitForRoom.revents & POLLERR) != 0)
            return Result::noReader;
    }

    return Result::written;
}
} // namespace sv::platform
