#include "platform/PipeFrameWriter.h"

namespace sv::platform
{
PipeFrameWriter::~PipeFrameWriter()
{
    close();
}

void PipeFrameWriter::close()
{
    unsent.reset();
}

// The pipe is created with the default security of the host's account.
bool PipeFrameWriter::restrictToOwner (const juce::String&)
{
    return true;
}

PipeFrameWriter::Result PipeFrameWriter::write (const juce::String&, juce::uint32 magic,
                                                const juce::MemoryBlock& payload, int timeoutMs)
{
    auto* pipe = connection.getPipe();

    if (pipe == nullptr || ! pipe->isOpen())
        return Result::noReader;

    const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (magic),
                                     juce::ByteOrder::swapIfBigEndian ((juce::uint32) payload.getSize()) };
    frame.replaceAll (header, sizeof (header));
    frame.append (payload.getData(), payload.getSize());

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    size_t written = 0;
    return writeBytes (frame.getData(), frame.getSize(), deadline, written);
}

PipeFrameWriter::Result PipeFrameWriter::writeBytes (const void* data, size_t size, juce::uint32 deadline, size_t& written)
{
    written = 0;
    auto* pipe = connection.getPipe();
    const auto now = juce::Time::getMillisecondCounter();

    if (pipe == nullptr)
        return Result::noReader;

    // The pipe's write waits for room until the time-out and then cancels
    // itself; a pipe with room takes the whole frame at once.
    auto count = pipe->write (data, (int) size, (int) (deadline > now ? deadline - now : 0));

    if (count == (int) size)
    {
        written = size;
        return Result::written;
    }

    // A write that failed before its time was up met a peer that has gone.
    return juce::Time::getMillisecondCounter() >= deadline ? Result::timedOut : Result::noReader;
}
} // namespace sv::platform
