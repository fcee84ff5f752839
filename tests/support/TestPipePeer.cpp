#include "tests/support/TestPipePeer.h"

namespace sv::test
{
TestPipePeer::TestPipePeer() : juce::InterprocessConnection (false, 0xf2b49e2c) {}

TestPipePeer::~TestPipePeer()
{
    disconnect (2000, Notify::no);
}

bool TestPipePeer::open (const juce::String& pipePath, int timeoutMs)
{
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        // No read time-out: JUCE ends the reader on a timed-out read, so a
        // finite one would stop hearing a host that is silent that long.
        if (juce::File (pipePath + "_in").exists() && connectToPipe (pipePath, -1))
        {
            lost = false;
            return true;
        }

        juce::Thread::sleep (20);
    }

    return false;
}

bool TestPipePeer::sendText (const juce::String& text)
{
    juce::MemoryBlock block (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return sendMessage (block);
}

bool TestPipePeer::waitFor (const juce::String& text, int timeoutMs)
{
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        // Read before the messages: what came before the loss still counts.
        const bool wasLost = lost;

        if (received().contains (text))
            return true;

        if (wasLost || juce::Time::getMillisecondCounter() > deadline)
            return false;

        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        else
            juce::Thread::sleep (10);
    }
}

bool TestPipePeer::waitForLoss (int timeoutMs)
{
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! lost)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

juce::StringArray TestPipePeer::received() const
{
    std::lock_guard<std::mutex> guard (lock);
    return messages;
}

void TestPipePeer::connectionLost()
{
    lost = true;
}

void TestPipePeer::messageReceived (const juce::MemoryBlock& message)
{
    std::lock_guard<std::mutex> guard (lock);
    messages.add (message.toString());
}
} // namespace sv::test
