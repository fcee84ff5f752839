/*
 * Implements the raw test peer. open connects to the host's two FIFOs without blocking, and writes
 * go straight to the "_in" FIFO, waiting whenever the pipe is full. A reader thread polls "_out",
 * cuts its bytes into frames, and stores each payload as text under the mutex. Each frame is an
 * 8-byte little-endian header (magic number, then payload length) followed by the payload.
 * frames() copies that list under the same mutex, and waitForFrame polls it. startReading and
 * stopReading join any earlier reader before another starts, and close stops the reader before
 * releasing the descriptors.
 */
#include "tests/host/pipe/RawPipePeer.h"

#include "tests/support/TestEnvironment.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace sv::test
{
RawPipePeer::~RawPipePeer()
{
    close();
}

bool RawPipePeer::open (const juce::String& path, bool readNow)
{
    // The host reads "_in" and writes "_out".
    outFd = ::open ((path + "_out").toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A non-blocking open for writing fails on a FIFO that no process has open for reading, so
    // this fails unless the host's side is already open.
    inFd = ::open ((path + "_in").toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

    // A descriptor opened before the failure stays set and is released by close or the destructor.
    if (inFd < 0 || outFd < 0)
        return false;

    if (readNow)
        startReading();

    return true;
}

bool RawPipePeer::writeRaw (const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        auto written = ::write (inFd, bytes, size);

        // A full pipe gives EAGAIN; waiting up to 100 ms for room and retrying makes the loop run
        // until all bytes are written or a real error occurs.
        if (written < 0 && (errno == EAGAIN || errno == EINTR))
        {
            pollfd p { inFd, POLLOUT, 0 };
            ::poll (&p, 1, 100);
            continue;
        }

        // On failure any bytes already written stay in the pipe, so the host may see a partial
        // frame.
        if (written <= 0)
            return false;

        bytes += written;
        size -= (size_t) written;
    }

    return true;
}

bool RawPipePeer::writeFrame (const juce::MemoryBlock& payload, juce::uint32 magicNumber)
{
    juce::MemoryBlock frame;
    // E.g. "hello" goes out as 13 bytes: the magic number, the length 5, then the payload.
    const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (magicNumber),
                                     juce::ByteOrder::swapIfBigEndian ((juce::uint32) payload.getSize()) };
    frame.append (header, sizeof (header));
    frame.append (payload.getData(), payload.getSize());
    return writeRaw (frame.getData(), frame.getSize());
}

juce::StringArray RawPipePeer::frames() const
{
    std::lock_guard<std::mutex> guard (lock);
    return received;
}

bool RawPipePeer::waitForFrame (const juce::String& text, int timeoutMs) const
{
    return runUntil ([&] { return frames().contains (text); }, timeoutMs);
}

void RawPipePeer::stopReading()
{
    stop = true;

    // The check lets stopReading run twice, or before any reader was started, without error.
    if (reader.joinable())
        reader.join();
}

void RawPipePeer::startReading()
{
    // Only one reader may touch pending, so any earlier one is joined first.
    stopReading();
    stop = false;
    reader = std::thread ([this] { readLoop(); });
}

void RawPipePeer::close()
{
    stopReading();

    // Resetting to -1 makes a second close, as from the destructor, do nothing.
    for (auto* fd : { &inFd, &outFd })
    {
        if (*fd >= 0)
            ::close (*fd);
        *fd = -1;
    }
}

void RawPipePeer::readLoop()
{
    char chunk[65536];

    while (! stop)
    {
        // The 20 ms poll bounds how long a stop request waits; read runs either way, as the
        // descriptor doesn't block.
        pollfd p { outFd, POLLIN, 0 };
        ::poll (&p, 1, 20);

        auto count = ::read (outFd, chunk, sizeof (chunk));

        // No data plus a hang-up means no writer is left; the short sleep keeps the loop from
        // spinning while it waits for stop.
        if (count == 0 && (p.revents & POLLHUP) != 0)
        {
            endOfFile = true;
            juce::Thread::sleep (5);
            continue;
        }

        if (count <= 0)
            continue;

        pending.append (chunk, (size_t) count);

        // Take every complete frame off the front.
        for (;;)
        {
            if (pending.getSize() < 8)
                break;

            auto* bytes = static_cast<const juce::uint8*> (pending.getData());
            auto frameMagic = juce::ByteOrder::littleEndianInt (bytes);
            auto length = juce::ByteOrder::littleEndianInt (bytes + 4);

            // With a wrong magic number no later frame boundary can be trusted, so every buffered
            // byte is dropped.
            if (frameMagic != magic)
            {
                broken = true;
                pending.reset();
                break;
            }

            // E.g. a header with length 100 waits until 108 bytes are buffered.
            if (pending.getSize() < 8 + (size_t) length)
                break;

            {
                std::lock_guard<std::mutex> guard (lock);
                received.add (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) length));
            }
            pending.removeSection (0, 8 + (size_t) length);
        }
    }
}
} // namespace sv::test
