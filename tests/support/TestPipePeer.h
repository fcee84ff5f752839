#pragma once

#include "tests/support/ProgramWait.h"
#include "tests/support/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <optional>

namespace sv::test
{
/** A pipe client that plays the collaboration client in tests: it opens a
    pipe that the code under test created, sends texts and records what it
    receives (on the connection's own thread, so no message loop is needed).

    On Linux JUCE's client notices nothing of a host that has ended: its
    reader holds its FIFO open for reading and writing, so it never sees the
    end, and the first write retries opening the host's FIFO for as long as
    nobody reads it. So the peer opens both directions at once, while the host
    is there, after which a write to an ended host fails; and a peer of a host
    program leans on that program's life for its waits (ProgramWait.h). */
class TestPipePeer final : public juce::InterprocessConnection
{
public:
    TestPipePeer();
    ~TestPipePeer() override;

    /** Keeps trying to open the pipe of a host in this process until it
        exists, within a bound of the test's own work... */
    bool open (const juce::String& pipePath, int timeoutMs = ownWorkMs());

    /** ...or for as long as the host program runs: the peer's waits and sends
        then lean on it too. */
    ::testing::AssertionResult open (const juce::String& pipePath, const Lifeline& host);

    /** Sends one text as one frame; false once the host has ended. */
    bool sendText (const juce::String& text);

    /** Waits until a message equal to text has been received. A peer of a
        host program stops waiting once that program has ended and everything
        it wrote before has been heard. */
    ::testing::AssertionResult waitFor (const juce::String& text);

    juce::StringArray received() const;

    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock& message) override;

private:
    bool tryToOpen (const juce::String& pipePath);
    bool heardAllTheEndedHostWrote();

    mutable std::mutex lock;
    juce::StringArray messages;
    bool endMarkSent = false, endMarkHeard = false;
    std::optional<Lifeline> host;
    int endMarkWriter = -1; // the write end of the FIFO the peer reads, for its end mark
};
} // namespace sv::test
