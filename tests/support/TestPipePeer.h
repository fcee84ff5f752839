#pragma once

#include "tests/support/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace sv::test
{
/** A pipe client that plays the collaboration client in tests: it opens a
    pipe that the code under test created, sends texts and records what it
    receives (on the connection's own thread, so no message loop is needed). */
class TestPipePeer final : public juce::InterprocessConnection
{
public:
    TestPipePeer();
    ~TestPipePeer() override;

    /** Keeps trying to open the pipe until it exists or the time is up. Once
        open, the peer listens for as long as the connection lives. */
    bool open (const juce::String& pipePath, int timeoutMs = mustComeTimeoutMs);

    /** Sends one text as one frame. */
    bool sendText (const juce::String& text);

    /** Waits until a message equal to text has been received; gives up early
        once the connection is lost, as nothing more can come then. */
    bool waitFor (const juce::String& text, int timeoutMs = mustComeTimeoutMs);

    /** Waits until the connection is lost. */
    bool waitForLoss (int timeoutMs = mustComeTimeoutMs);

    juce::StringArray received() const;

    void connectionMade() override {}
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;

private:
    mutable std::mutex lock;
    juce::StringArray messages;
    std::atomic<bool> lost { false };
};
} // namespace sv::test
