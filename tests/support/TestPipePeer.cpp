#include "tests/support/TestPipePeer.h"

#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

namespace sv::test
{
namespace
{
constexpr std::uint32_t pipeMagic = 0xf2b49e2c;

// A frame of the peer's own, which no host sends.
const juce::String endMark ("sv-test-peer: the end of what the host wrote");
} // namespace

TestPipePeer::TestPipePeer() : juce::InterprocessConnection (false, pipeMagic) {}

TestPipePeer::~TestPipePeer()
{
    disconnect (2000, Notify::no);

    if (endMarkWriter >= 0)
        ::close (endMarkWriter);
}

bool TestPipePeer::tryToOpen (const juce::String& pipePath)
{
    // No read time-out: JUCE ends the reader on a timed-out read, so a
    // finite one would stop hearing a host that is silent that long.
    if (! juce::File (pipePath + "_in").exists() || ! connectToPipe (pipePath, -1))
        return false;

    // The write direction, in one try while the host reads its FIFO: opened
    // now, a later write to an ended host fails instead of retrying its open
    // for ever. A host that has made its FIFOs but not yet opened them is
    // tried again.
    if (getPipe()->write (nullptr, 0, 0) == 0)
        return true;

    disconnect (-1, Notify::no);
    return false;
}

bool TestPipePeer::open (const juce::String& pipePath, int timeoutMs)
{
    host.reset();
    return runUntil ([&] { return tryToOpen (pipePath); }, timeoutMs);
}

::testing::AssertionResult TestPipePeer::open (const juce::String& pipePath, const Lifeline& owner)
{
    host = owner;
    auto result = runUntil ([&] { return tryToOpen (pipePath); }, owner);

    if (! result)
        result << "\nthe pipe " << pipePath << " was not opened";

    // Opened now, while the FIFO has its name: a host that ends cleanly
    // removes it. Its reader (this peer's) keeps it open, so this cannot block.
    std::lock_guard<std::mutex> guard (lock);

    if (endMarkWriter >= 0)
        ::close (endMarkWriter);

    endMarkWriter = result ? ::open ((pipePath + "_out").toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    endMarkSent = endMarkHeard = false;

    return result;
}

bool TestPipePeer::sendText (const juce::String& text)
{
    if (host.has_value() && host->ended() != nullptr)
        return false;

    juce::MemoryBlock block (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return sendMessage (block);
}

bool TestPipePeer::heardAllTheEndedHostWrote()
{
    {
        std::lock_guard<std::mutex> guard (lock);

        if (! endMarkSent)
        {
            endMarkSent = true;

            // Put behind the host's last frames in the FIFO the peer reads, in
            // one write (shorter than PIPE_BUF, so never split); the framing
            // is little-endian, as the streams write it.
            juce::MemoryOutputStream frame;
            frame.writeInt ((int) pipeMagic);
            frame.writeInt ((int) endMark.getNumBytesAsUTF8());
            frame.write (endMark.toRawUTF8(), endMark.getNumBytesAsUTF8());

            if (endMarkWriter < 0 || ::write (endMarkWriter, frame.getData(), frame.getDataSize()) != (ssize_t) frame.getDataSize())
                return false;
        }
    }

    // The reader delivers the frames in their order: this process's own work.
    return runUntil ([this]
    {
        std::lock_guard<std::mutex> guard (lock);
        return endMarkHeard;
    });
}

::testing::AssertionResult TestPipePeer::waitFor (const juce::String& text)
{
    const auto arrived = [&] { return received().contains (text); };
    auto result = host.has_value() ? runUntil (arrived, *host)
                                   : (runUntil (arrived) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure());

    // What an ended host wrote before its end may still be in the pipe; once
    // the peer's own mark behind it is heard, nothing more can come.
    if (! result && host.has_value() && host->ended() != nullptr)
    {
        if (! heardAllTheEndedHostWrote())
            result << "\nthe peer could not hear the end of what the host wrote";
        else if (arrived())
            return ::testing::AssertionSuccess();
    }

    if (! result)
        result << "\n\"" << text << "\" did not come; the peer received: " << received().joinIntoString ("|");

    return result;
}

juce::StringArray TestPipePeer::received() const
{
    std::lock_guard<std::mutex> guard (lock);
    return messages;
}

void TestPipePeer::messageReceived (const juce::MemoryBlock& message)
{
    std::lock_guard<std::mutex> guard (lock);
    const auto text = message.toString();

    if (text == endMark)
        endMarkHeard = true;
    else
        messages.add (text);
}
} // namespace sv::test
