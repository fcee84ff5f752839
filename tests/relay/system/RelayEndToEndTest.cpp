// The built relay plug-in in the stand-in DAW against the stand-in
// collaboration client, each in its own process, over a real pipe and a real
// shared segment.
#include "tests/relay/system/RelaySession.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace sv::test
{
namespace
{
using Count = LogLine::Count;

// The stand-in DAW's "ramp" input: sample i of the left channel; right = -left.
float ramp (juce::int64 index)
{
    constexpr juce::int64 period = 1 << 24;
    return (float) (index % period + 1) / (float) period;
}

struct Block
{
    int track = 0;
    juce::int64 first = 0;
    int samples = 0;
    bool playing = false;
    juce::String output;
};

// Blocks.txt lines from the given line on.
std::vector<Block> blocksFrom (const RelaySession& session, int fromLine)
{
    std::vector<Block> blocks;
    auto lines = session.blockLog();

    for (int i = fromLine; i < lines.size(); ++i)
    {
        auto fields = juce::StringArray::fromTokens (lines[i], " ", "");
        blocks.push_back ({ fields[1].getIntValue(), fields[2].getLargeIntValue(), fields[3].getIntValue(),
                            fields[4] == "1", fields[6] });
    }

    return blocks;
}

// What the DAW heard from the relay in those blocks, e.g. "silent passed".
std::string outputsFrom (const RelaySession& session, int fromLine)
{
    juce::StringArray outputs;

    for (auto& block : blocksFrom (session, fromLine))
        outputs.add (block.output);

    return outputs.joinIntoString (" ").toStdString();
}

int countLinesStartingWith (const juce::StringArray& lines, const juce::String& start)
{
    int count = 0;

    for (auto& line : lines)
        count += line.startsWith (start) ? 1 : 0;

    return count;
}

const std::string number = "[0-9]+";

std::string literal (const juce::String& text)
{
    return std::regex_replace (text.toStdString(), std::regex (R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// Points the install path at a folder of the session's; the host program is
// looked for there.
juce::File useInstallFolder (RelaySession& session)
{
    const auto folder = session.root.getChildFile ("install");
    session.registry.replaceWithText ("HKEY_LOCAL_MACHINE\\SOFTWARE\\SONVELLA\\InstallPath=" + folder.getFullPathName() + "\n");
    return folder;
}

// The connect thread polls the offline client every 350 ms: enough polls to
// show that the loop has passed its launch step several times.
bool pollsSeen (const RelaySession& session, int count)
{
    return runUntil ([&] { return countLinesStartingWith (session.relayLog(), "connection thread running, ID : ") >= count; },
                     *session.relayHost);
}

} // namespace

TEST (RelaySystemTest, ForwardsTheTrackAndFollowsTheClientsRequests)
{
    RelaySession session;
    ASSERT_TRUE (session.startPeer());
    ASSERT_TRUE (session.startDaw());
    const auto threadsBefore = session.unnamedDawThreads();

    // Opening the editor maps the segment, and the relay announces itself.
    session.toDaw ("editor-open 0");
    ASSERT_TRUE (session.dawSaid ("editor_open 0 *"));
    ASSERT_TRUE (session.clientSaid ("segment = relayOnline 1"));
    ASSERT_TRUE (session.clientSaid ("relay < relay_connected~1~48000~512"));
    ASSERT_TRUE (session.relayLogHas ("connection thread ending..."));

    // The client made its FIFOs through JUCE, open to others as the umask
    // allows; the relay has narrowed them to its user.
    for (auto* suffix : { "_in", "_out" })
        EXPECT_EQ (modeOf ((session.pipePath + suffix).toStdString()) & 07777, 0600u) << suffix;

    juce::StringArray relayThreads;
    for (auto& id : session.unnamedDawThreads())
        if (! threadsBefore.contains (id))
            relayThreads.add (id);
    EXPECT_FALSE (relayThreads.isEmpty());

    // Idle while nobody listens: the track is left alone.
    ASSERT_TRUE (session.process (1));
    EXPECT_EQ (outputsFrom (session, 0), "passed");

    // Listening requested while stopped.
    session.toClient ("segment-set listenRequested 1");
    ASSERT_TRUE (session.clientSaid ("segment = set listenRequested 1"));
    const auto listenLine = session.blockLog().size();
    ASSERT_TRUE (session.process (1));
    ASSERT_TRUE (session.clientSaid ("relay < start_listen~*"));
    EXPECT_EQ (outputsFrom (session, listenLine), "silent");
    ASSERT_TRUE (runUntil ([&] { return session.clientDump (true).size() == 512; }, session.programs()));

    // An offline render sends nothing and leaves the audio alone.
    session.toDaw ("offline on");
    session.toDaw ("play");
    const auto offlineLine = session.blockLog().size();
    ASSERT_TRUE (session.process (2));
    EXPECT_EQ (outputsFrom (session, offlineLine), "passed passed");

    // Starting the transport: "play", and the segment holds the track from 0.
    session.toDaw ("offline off");
    ASSERT_TRUE (session.dawSaid ("offline 0"));
    const auto playLine = session.blockLog().size();
    ASSERT_TRUE (session.process (4));
    ASSERT_TRUE (session.clientSaid ("relay < play~*"));

    auto played = blocksFrom (session, playLine);
    ASSERT_EQ (played.size(), 4u);
    EXPECT_EQ (outputsFrom (session, playLine), "silent silent silent silent");

    const auto* segment = session.segment.block();
    ASSERT_NE (segment, nullptr);
    EXPECT_EQ (segment->writePosition.load(), 2048);
    EXPECT_EQ (segment->relayStreaming.load(), 1);

    for (int i = 0; i < 2048; ++i)
    {
        ASSERT_EQ (segment->left[i], ramp (played[0].first + i)) << "sample " << i;
        ASSERT_EQ (segment->right[i], -ramp (played[0].first + i)) << "sample " << i;
    }

    // The client read the listening block, then the played ones. It writes
    // what it read to the left dump, then to the right one: a whole right
    // dump follows a whole left one.
    ASSERT_TRUE (runUntil ([&] { return session.clientDump (false).size() == 512 + 2048; }, session.programs()));
    const auto left = session.clientDump (true);
    const auto right = session.clientDump (false);
    ASSERT_EQ (left.size(), right.size());
    const auto listenFirst = blocksFrom (session, listenLine)[0].first;

    for (size_t i = 0; i < left.size(); ++i)
    {
        const auto expected = i < 512 ? ramp (listenFirst + (juce::int64) i) : ramp (played[0].first + (juce::int64) i - 512);
        ASSERT_EQ (left[i], expected) << "sample " << i;
        ASSERT_EQ (right[i], -expected) << "sample " << i;
    }

    // Stopping sends "stop"; listening is still requested, so audio still flows.
    session.toDaw ("stop");
    const auto stopLine = session.blockLog().size();
    ASSERT_TRUE (session.process (1));
    ASSERT_TRUE (session.clientSaid ("relay < stop~*"));
    EXPECT_EQ (outputsFrom (session, stopLine), "silent");

    // No more listening: "stop_listen", and the track is heard again.
    const auto unlistenMark = session.clientJournalSize();
    session.toClient ("segment-set listenRequested 0");
    ASSERT_TRUE (session.clientSaid ("segment = set listenRequested 0"));
    const auto unlistenLine = session.blockLog().size();
    ASSERT_TRUE (session.process (2));
    ASSERT_TRUE (session.clientSaid ("relay < stop_listen~*"));
    ASSERT_TRUE (session.clientSaid ("segment = relayStreaming 0", unlistenMark));
    EXPECT_EQ (outputsFrom (session, unlistenLine), "passed passed");

    // A recording forwards the track whatever the listening flag says.
    session.toClient ("relay-send record_start");
    ASSERT_TRUE (session.clientSaid ("segment = recording 1"));
    const auto recordLine = session.blockLog().size();
    ASSERT_TRUE (session.process (1));
    const auto recordEndMark = session.clientJournalSize();
    session.toClient ("relay-send record_end");
    ASSERT_TRUE (session.clientSaid ("segment = recording 0", recordEndMark));
    ASSERT_TRUE (session.process (1));
    EXPECT_EQ (outputsFrom (session, recordLine), "silent passed");

    // Each transport command went out exactly once.
    const auto clientJournal = session.clientControl.journal();
    for (auto* command : { "start_listen~", "play~", "stop~", "stop_listen~" })
        EXPECT_EQ (countLinesStartingWith (clientJournal, juce::String ("relay < ") + command), 1) << command;

    // Destroying the processor says goodbye and takes both threads down; the
    // client is online, so the segment stays.
    const auto destroyMark = session.clientJournalSize();
    session.toDaw ("destroy 0");
    ASSERT_TRUE (session.dawSaid ("destroyed 0"));
    ASSERT_TRUE (session.clientSaid ("relay < relay_connected~0"));
    ASSERT_TRUE (session.clientSaid ("segment = relayOnline 0", destroyMark));

    // Joined, a thread still leaves the process's task list a moment later.
    EXPECT_TRUE (runUntil ([&]
    {
        const auto running = session.unnamedDawThreads();
        return std::none_of (relayThreads.begin(), relayThreads.end(), [&] (const juce::String& id) { return running.contains (id); });
    }, session.daw)) << "of " << relayThreads.joinIntoString (" ") << ", these still run: " << session.unnamedDawThreads().joinIntoString (" ");
    EXPECT_TRUE (session.segment.exists());
    EXPECT_TRUE (session.openedPaths().isEmpty());

    auto expected = connectedStartLog();
    expected.insert (expected.end(), {
        { "Sending command: start_listen~" + commandCounter },
        { "Sending command: play~" + commandCounter },
        { "Sending command: stop~" + commandCounter },
        { "Sending command: stop_listen~" + commandCounter },
        { "Receiving message: record_start" },
        { "Receiving message: record_end" },
        { "Relay shutting down\\.\\." },
    });
    EXPECT_EQ (compareLog (session.relayLog(), expected), "");
}

TEST (RelaySystemTest, KeepsProcessingWhenTheClientVanishesMidStream)
{
    RelaySession session;
    ASSERT_TRUE (session.startPeer());
    ASSERT_TRUE (session.startDaw());

    session.toDaw ("editor-open 0");
    ASSERT_TRUE (session.clientSaid ("relay < relay_connected~1~48000~512"));
    ASSERT_TRUE (session.relayLogHas ("connection thread ending..."));

    session.toClient ("segment-set listenRequested 1");
    ASSERT_TRUE (session.clientSaid ("segment = set listenRequested 1"));
    session.toDaw ("play");
    ASSERT_TRUE (session.process (2));
    ASSERT_TRUE (session.clientSaid ("relay < play~*"));

    // The client dies without a word; its flags stay behind in the segment.
    session.client.signal (SIGKILL);
    ASSERT_NE (session.client.waitForExit(), 0);

    // The relay notices that nobody serves the pipe any more, as it would a
    // closed one, and tries to connect again; meanwhile the blocks keep
    // coming and pass through untouched, and no command is sent.
    ASSERT_TRUE (session.relayLogHas ("Relay disconnected"));
    ASSERT_TRUE (runUntil ([&] { return countLinesStartingWith (session.relayLog(), "connection thread starting") >= 2; }, session.daw));
    session.toDaw ("stop");
    const auto stopLine = session.blockLog().size();
    ASSERT_TRUE (session.process (3));
    EXPECT_EQ (outputsFrom (session, stopLine), "passed passed passed");
    EXPECT_FALSE (session.relayLogHolds ("FAIL Sending command: *"));

    session.toDaw ("destroy 0");
    ASSERT_TRUE (session.dawSaid ("destroyed 0"));
}

TEST (RelaySystemTest, LaunchesTheHostOnceWhileTheClientIsOffline)
{
    RelaySession session;
    const auto hostPath = useInstallFolder (session).getFullPathName() + "/SonvellaDaw";

    ASSERT_TRUE (session.startDaw());
    session.toDaw ("editor-open 0");
    ASSERT_TRUE (session.dawSaid ("editor_open 0 *"));

    // The host is started on the first pass and never again.
    ASSERT_TRUE (pollsSeen (session, 3));
    EXPECT_EQ (session.openedPaths(), juce::StringArray (hostPath));

    // The client comes up: the relay connects and still starts nothing.
    ASSERT_TRUE (session.startPeer());
    ASSERT_TRUE (session.clientSaid ("relay < relay_connected~1~48000~512"));
    ASSERT_TRUE (session.relayLogHas ("connection thread ending..."));
    EXPECT_EQ (session.openedPaths(), juce::StringArray (hostPath));

    session.toDaw ("destroy 0");
    ASSERT_TRUE (session.clientSaid ("relay < relay_connected~0"));
    // The goodbye goes out before the relay logs its end; the DAW says so once it is over.
    ASSERT_TRUE (session.dawSaid ("destroyed 0"));

    EXPECT_EQ (compareLog (session.relayLog(), {
                   { "Creating editor\\.\\.\\." },
                   { "Shared memory created sucessfully" },
                   { "trying to launch connectionLoop thread start\\.\\.\\." },
                   { "Connection loop has started, ID : " + number },
                   { "standalone Path: " + literal (hostPath) },
                   { "connection thread starting" },
                   { "connection thread running, ID : " + number, Count::oneOrMore },
                   { "Trying to connect to standalone\\.\\.\\." },
                   { "Relay connected to the standalone!" },
                   { "connection thread ending\\.\\.\\." },
                   { "Relay shutting down\\.\\." },
               }),
               "");
}

TEST (RelaySystemTest, StartsTheInstalledHostProgramItselfOnce)
{
    RelaySession session;
    session.recordOpens = false;
    const auto installFolder = useInstallFolder (session);
    RecordingProgram host (installFolder.getChildFile ("SonvellaDaw"));

    ASSERT_TRUE (session.startDaw());
    session.toDaw ("editor-open 0");
    ASSERT_TRUE (session.dawSaid ("editor_open 0 *"));

    ASSERT_TRUE (runUntil ([&] { return ! host.starts().empty(); }, session.daw)) << session.relayLog().joinIntoString ("\n");
    ASSERT_TRUE (pollsSeen (session, 4));
    ASSERT_EQ (host.starts().size(), 1u);

    const auto started = host.starts().front();
    EXPECT_EQ (started.workingFolder, installFolder.getFullPathName());
    EXPECT_NE (parentOf (started.processId), (int) session.daw.processId());

    // The host outlives the DAW that started it.
    session.toDaw ("quit");
    EXPECT_EQ (session.daw.waitForExit(), 0) << session.daw.describe();
    EXPECT_TRUE (processIsRunning (started.processId));
    EXPECT_EQ (host.starts().size(), 1u);
}

TEST (RelaySystemTest, ASecondRelayInTheProcessGetsTheNotice)
{
    RelaySession session;
    ASSERT_TRUE (session.startDaw (2));

    // Two relays: every editor is the notice, and nothing is mapped or started.
    session.toDaw ("editor-open 1");
    session.toDaw ("editor-open 0");
    ASSERT_TRUE (session.dawSaid ("editor_open 1 360x356"));
    ASSERT_TRUE (session.dawSaid ("editor_open 0 360x356"));
    EXPECT_FALSE (session.segment.exists());

    // Back to one relay: its next editor is the status editor.
    session.toDaw ("destroy 1");
    session.toDaw ("editor-close 0");
    session.toDaw ("editor-open 0");
    ASSERT_TRUE (session.dawSaid ("editor_closed 0"));
    ASSERT_TRUE (session.relayLogHas ("Creating editor..."));
    ASSERT_TRUE (runUntil ([&] { return session.segment.exists(); }, session.daw));
    ASSERT_TRUE (session.relayLogHas ("connection thread running, ID : *"));

    // With the client offline, destroying the last relay removes the segment
    // and interrupts the connect thread.
    session.toDaw ("destroy 0");
    ASSERT_TRUE (session.dawSaid ("destroyed 0"));
    EXPECT_FALSE (session.segment.exists());

    // Only the status editor's relay wrote anything.
    int logsWithLines = 0;
    for (auto& log : session.relayLogs())
        logsWithLines += log.isEmpty() ? 0 : 1;
    EXPECT_EQ (logsWithLines, 1);

    EXPECT_EQ (compareLog (session.relayLog(), {
                   { "Creating editor\\.\\.\\." },
                   { "Shared memory created sucessfully" },
                   { "trying to launch connectionLoop thread start\\.\\.\\." },
                   { "Connection loop has started, ID : " + number },
                   { "standalone Path: .*/Sonvella/SonvellaDaw" },
                   { "connection thread starting" },
                   { "connection thread running, ID : " + number, Count::oneOrMore },
                   { "Relay shutting down\\.\\." },
                   { "connection thread running, ID : " + number, Count::zeroOrMore },
                   { "connection thread interuppted manually" },
                   { "connection thread ending\\.\\.\\." },
               }),
               "");
}

TEST (RelaySystemTest, TheStandInClientPluginServesTheRelay)
{
    RelaySession session;
    ASSERT_TRUE (session.startClientPlugin());
    ASSERT_TRUE (session.startDaw());

    session.toDaw ("editor-open 0");
    ASSERT_TRUE (session.clientSaid ("relay < relay_connected~1~48000~512"));
    ASSERT_TRUE (session.relayLogHas ("connection thread ending..."));

    session.toClient ("segment-set listenRequested 1");
    ASSERT_TRUE (session.clientSaid ("segment = set listenRequested 1"));
    session.toDaw ("play");
    const auto playLine = session.blockLog().size();
    ASSERT_TRUE (session.process (3));
    ASSERT_TRUE (session.clientSaid ("relay < play~*"));

    // "play" wins over "start_listen" on the first block, so the client holds
    // exactly the three played blocks.
    ASSERT_TRUE (runUntil ([&] { return session.clientDump (true).size() == 3 * 512; }, session.programs()));
    const auto first = blocksFrom (session, playLine)[0].first;
    const auto left = session.clientDump (true);

    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ (left[i], ramp (first + (juce::int64) i)) << "sample " << i;

    session.toClient ("relay-send record_start");
    ASSERT_TRUE (session.clientSaid ("segment = recording 1"));
}
} // namespace sv::test
