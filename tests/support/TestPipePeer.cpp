#include "tests/support/TestPipePeer.h"

namespace sv::test
{
TestPipePeer::TestPipePeer() : juce::InterprocessConnection (false, 0xf2b49e2c) {}

TestPipePeer::~TestPipePeer()
{
    disconnect (2000, Notify::no);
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

    return result;
}

bool TestPipePeer::sendText (const juce::String& text)
{
    if (host.has_value() && host->ended() != nullptr)
        return false;

    juce::MemoryBlock block (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return sendMessage (block);
}

::testing::AssertionResult TestPipePeer::waitFor (const juce::String& text)
{
    const auto arrived = [&] { return received().contains (text); };
    auto result = host.has_value() ? runUntil (arrived, *host)
                                   : (runUntil (arrived) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure());

    // What an ended host wrote before its end is still in the pipe: reading
    // it is this process's own work.
    if (! result && host.has_value() && host->ended() != nullptr && runUntil (arrived, ownWorkMs (2)))
        return ::testing::AssertionSuccess();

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
    messages.add (message.toString());
}
} // namespace sv::test
