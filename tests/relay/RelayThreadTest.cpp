// The relay's connection loop and connect thread against a real pipe and a
// real segment: launching the host, connecting, dropping and shutting down.
#include "tests/relay/RelayTestSupport.h"

#include "relay/threads/RelayLogText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>

namespace sv::test
{
namespace
{
// True once at least count log lines begin with prefix; a count above one lets a test wait for a
// repeated line, such as a second "connected" after a reconnect.
bool logHas (const SonvellaRelayAudioProcessor& processor, const juce::String& prefix, int count = 1)
{
    return linesStartingWith (relayLogLines (processor), prefix).size() >= count;
}

// Polls logHas until it holds or timeoutMs passes and returns false on timeout, which is why
// callers wrap it in ASSERT_TRUE and stop instead of checking state that never arrived.
bool waitForLog (const SonvellaRelayAudioProcessor& processor, const juce::String& prefix, int count = 1,
                 int timeoutMs = ownWorkMs())
{
    return runUntil ([&] { return logHas (processor, prefix, count); }, timeoutMs);
}
} // namespace

TEST (RelayConnectionThreadTest, LaunchesTheHostOnceWhileOfflineThenConnects)
{
    RelayChannels channels;
    TestSegment segment (channels.segmentName);
    // Removes the file openLog names before the processor exists, so the run starts without that
    // file's earlier contents.
    openLog().deleteFile();

    auto processor = std::make_unique<SonvellaRelayAudioProcessor>();
    // These values reappear in the connect message below: 48000 and 512 give
    // "relay_connected~1~48000~512".
    processor->prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());

    // Offline: the host is started once, and the connect thread polls.
    ASSERT_TRUE (waitForLog (*processor, RelayLogText::connectThreadRunning, 3));
    const auto expectedPath = SonvellaRelayAudioProcessor::getStandalonePath();
    // A single opened path after three polling passes shows the host is launched once, not on
    // every pass.
    EXPECT_EQ (openedPaths(), juce::StringArray (expectedPath));
    EXPECT_TRUE (logHas (*processor, RelayLogText::standalonePath + expectedPath));
    // No connect attempt is logged while peerOnline is 0, so the thread waits on the segment's
    // flag rather than trying the pipe.
    EXPECT_FALSE (logHas (*processor, RelayLogText::tryingToConnect));

    // The client comes online and serves the pipe.
    TestPipeServer server (channels.pipePath);
    segment.block().peerOnline = 1;
    ASSERT_TRUE (server.waitFor ("relay_connected~1~48000~512"));
    // The server holding exactly this one message shows the connect message goes out once per
    // connection.
    EXPECT_EQ (server.received(), juce::StringArray ("relay_connected~1~48000~512"));
    ASSERT_TRUE (runUntil ([&] { return processor->isConnectDone(); }));
    EXPECT_TRUE (runUntil ([] { return SvProcessConnection::isPipeConnected(); }));

    // The client marks itself offline: the relay drops the pipe itself,
    // connects again when it returns, and never starts the host again.
    segment.block().peerOnline = 0;
    ASSERT_TRUE (waitForLog (*processor, RelayLogText::manualDisconnect));
    ASSERT_TRUE (waitForLog (*processor, RelayLogText::disconnected)) << "the loss is reported, not withdrawn";
    EXPECT_FALSE (SvProcessConnection::isPipeConnected());
    segment.block().peerOnline = 1;
    // A count of 2 is the first connection's line plus the one after peerOnline returns to 1.
    ASSERT_TRUE (waitForLog (*processor, RelayLogText::connected, 2));
    // Still one path: reconnecting never relaunches the host.
    EXPECT_EQ (openedPaths().size(), 1);

    editor.reset();
    processor.reset();
    // Destroying the processor sends "relay_connected~0" over the pipe and clears relayOnline in
    // the segment.
    EXPECT_TRUE (server.waitFor ("relay_connected~0"));
    EXPECT_EQ (segment.block().relayOnline.load(), 0);
    EXPECT_FALSE (SvProcessConnection::isPipeConnected()) << "no relay holds the pipe any more";
}

TEST (RelayConnectionThreadTest, LogsTheDocumentedLinesOfAConnection)
{
    juce::StringArray lines;
    {
        ConnectedRelay relay (true);
        auto buffer = rampBlock (2, 32);
        relay.process (buffer, true);
        relay.editor.reset();
        auto* processor = relay.processor.get();
        // Ownership leaves relay so the processor can be deleted, which writes its final shutdown
        // line, while relay's server and segment stay alive for the rest of the scope.
        relay.processor.release();
        // Taken before the delete, since the processor can't be asked after it is gone.
        auto logFile = processor->getLogFile();
        delete processor;
        logFile.readLines (lines);
    }

    // Keep the lines after the header, without values that vary.
    juce::StringArray shapes;
    bool started = false;
    for (auto line : lines)
    {
        if (line.startsWith ("Log started: ")) { started = true; continue; }
        if (! started || line.isEmpty()) continue;
        // Cuts each line after "ID : " and then after the first "~", both markers kept;
        // "Connection loop has started, ID : 1234" becomes "Connection loop has started, ID : ",
        // and a "play~" command line keeps only "Sending command: play~".
        shapes.add (line.upToFirstOccurrenceOf ("ID : ", true, false).upToFirstOccurrenceOf ("~", true, false));
    }

    const juce::StringArray expected {
        "Creating editor...",
        "Shared memory created sucessfully",
        "trying to launch connectionLoop thread start...",
        "Connection loop has started, ID : ",
        "connection thread starting",
        "connection thread running, ID : ",
        "Trying to connect to standalone...",
        "Relay connected to the standalone!",
        "connection thread ending...",
        "Sending command: play~",
        "Relay shutting down..",
    };
    // On failure the joined shapes are printed one per line so the differing entry is visible.
    EXPECT_EQ (shapes, expected) << shapes.joinIntoString ("\n");
}

TEST (RelayConnectionThreadTest, DestroyingDuringAConnectCycleEndsBothThreads)
{
    RelayChannels channels;
    TestSegment segment (channels.segmentName);
    segment.block().peerOnline = 1; // online, but nobody serves the pipe

    auto processor = std::make_unique<SonvellaRelayAudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    // Waiting for a timed-out attempt puts the connect thread inside its retry cycle before the
    // processor is destroyed.
    ASSERT_TRUE (waitForLog (*processor, RelayLogText::attemptTimedOut));

    auto logFile = processor->getLogFile();
    editor.reset();

    // The bound is one attempt, its pause, the 350 ms pause and one loop pass:
    // well under this limit, which only catches a hang.
    const auto started = std::chrono::steady_clock::now();
    // The clock spans only the destruction, so the three-second bound measures how fast both
    // threads stop.
    processor.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (3));

    juce::StringArray lines;
    logFile.readLines (lines);
    lines.removeEmptyStrings();
    ASSERT_GE (lines.size(), 3);
    // The last three lines are the failed attempt, the interruption and the thread's end; the
    // shutdown line is only checked for presence, not position.
    EXPECT_EQ (lines[lines.size() - 3], "ERROR relay failed to connect to the standalone! Tryinhg again 2times");
    EXPECT_EQ (lines[lines.size() - 2], "connection thread interuppted manually");
    EXPECT_EQ (lines[lines.size() - 1], "connection thread ending...");
    EXPECT_TRUE (lines.contains ("Relay shutting down.."));
}

TEST (RelayConnectionThreadTest, ClientVanishingMidStreamFailsSendsWithoutHanging)
{
    ConnectedRelay relay (true);
    auto first = rampBlock (2, 64);
    relay.process (first, true);
    ASSERT_TRUE (relay.server.waitFor ("play~"));

    // The server drops its end without notifying, so the relay learns of the loss only when it
    // next sends.
    relay.server.disconnect (-1, juce::InterprocessConnection::Notify::no);

    auto second = rampBlock (2, 64, 64);
    // Passing false after a playing block makes the relay send "stop~", which now fails.
    relay.process (second, false);
    const auto failed = linesStartingWith (relayLogLines (*relay.processor), RelayLogText::failSendingCommand);
    // Exactly one failed line: the earlier "play~" went through and only the stop failed.
    ASSERT_EQ (failed.size(), 1);
    EXPECT_TRUE (failed[0].startsWith ("FAIL Sending command: stop~"));

    // The failed command's state change stands; audio keeps flowing.
    EXPECT_FALSE (relay.processor->isPlaySent());
    EXPECT_EQ (relay.segment.block().writePosition.load(), 64);
}

TEST (RelayConnectionThreadTest, GarbageOnThePipeChangesNothing)
{
    ConnectedRelay relay (true);
    auto first = rampBlock (2, 64);
    relay.process (first, true);

    auto& block = relay.segment.block();
    const auto state = relay.processor->getState();
    const auto writePosition = block.writePosition.load();
    // 17 is a marker; if the garbage message touched the read position this value would change.
    block.readPosition = 17;

    const char garbage[] = { '\xff', '\x00', 'r', 'e', 'c', '\xe2' };
    relay.server.sendMessage (juce::MemoryBlock (garbage, sizeof (garbage)));
    // The message arrives asynchronously, so the test waits for its receiving line before checking
    // that nothing changed.
    ASSERT_TRUE (runUntil ([&] { return linesStartingWith (relayLogLines (*relay.processor), RelayLogText::receivingMessage).size() == 1; }));

    EXPECT_EQ (relay.processor->getState(), state);
    EXPECT_TRUE (relay.processor->isPlaySent());
    EXPECT_EQ (block.recording.load(), 0);
    EXPECT_EQ (block.writePosition.load(), writePosition);
    EXPECT_EQ (block.readPosition.load(), 17);

    // The connection still reads what follows.
    relay.server.sendText ("record_start");

    ASSERT_TRUE (runUntil ([&] { return relay.processor->getState() == RelayState::Recording; }));
    // Two receiving lines: the garbage and "record_start", showing the connection kept reading
    // after the bad message.
    EXPECT_EQ (linesStartingWith (relayLogLines (*relay.processor), RelayLogText::receivingMessage).size(), 2);
    EXPECT_EQ (relay.segment.block().recording.load(), 1);
}

TEST (RelayConnectionThreadTest, ReopeningTheEditorBuildsServicesMapsAndStartsTheLoopOnce)
{
    ConnectedRelay relay;
    // Each reset calls createEditor first and deletes the previous editor only after the new one
    // exists.
    relay.editor.reset (relay.processor->createEditor());
    relay.editor.reset (relay.processor->createEditor());

    const auto lines = relayLogLines (*relay.processor);
    EXPECT_EQ (linesStartingWith (lines, RelayLogText::creatingEditor).size(), 3);
    // These three counts stay at one while editor creation is logged three times, so mapping and
    // loop launch happen once per processor.
    EXPECT_EQ (linesStartingWith (lines, RelayLogText::sharedMemoryCreated).size(), 1);
    EXPECT_EQ (linesStartingWith (lines, RelayLogText::launchingLoop).size(), 1);
    EXPECT_EQ (linesStartingWith (lines, RelayLogText::loopStarted).size(), 1);
}
} // namespace sv::test
