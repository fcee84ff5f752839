// The built relay on a track of a real DAW (Ardour from the system's
// packages, Dummy back end, window under X) against the stand-in
// collaboration client: transport commands and the track's audio reach the
// client.
#include "tests/relay/system/ArdourSession.h"
#include "tests/relay/system/RelaySession.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <iostream>

namespace sv::test
{
namespace
{
constexpr double rampStep = 1.0 / 16777216.0;

// The timeline position that a sample of the track's ramp names, or -1 for
// a value the ramp never plays.
juce::int64 rampPosition (float value)
{
    const auto steps = std::llround ((double) value / rampStep);
    return steps >= 1 && (double) steps * rampStep == (double) value ? steps - 1 : -1;
}

// What the client received: silence while stopped, then one stretch of the
// ramp, sample after sample, then silence again.
struct Received
{
    size_t rampStart = 0;
    size_t rampLength = 0;
    juce::int64 firstPosition = -1;
    juce::String fault;
};

Received readReceived (const std::vector<float>& left, const std::vector<float>& right)
{
    Received received;
    const auto count = std::min (left.size(), right.size());
    size_t i = 0;

    while (i < count && left[i] == 0.0f)
        ++i;

    received.rampStart = i;

    for (; i < count && left[i] != 0.0f; ++i)
    {
        const auto position = rampPosition (left[i]);

        if (i == received.rampStart)
            received.firstPosition = position;

        if (position < 0 || position != received.firstPosition + (juce::int64) (i - received.rampStart) || right[i] != -left[i])
        {
            received.fault = "sample " + juce::String ((juce::int64) i) + " is " + juce::String (left[i], 9) + " / "
                           + juce::String (right[i], 9) + ", not the ramp at "
                           + juce::String (received.firstPosition + (juce::int64) (i - received.rampStart));
            return received;
        }
    }

    received.rampLength = i - received.rampStart;

    for (; i < count; ++i)
        if (left[i] != 0.0f || right[i] != 0.0f)
        {
            received.fault = "sound after the ramp at sample " + juce::String ((juce::int64) i);
            return received;
        }

    return received;
}

} // namespace

TEST (RelayInArdourTest, TransportAndAudioReachTheClient)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "Ardour 7.3's session programs crash (SIGSEGV) or hang at start with ThreadSanitizer's "
                    "runtime preloaded, and that runtime cannot arrive later with a plug-in, so a relay built "
                    "with it cannot be hosted there; the AddressSanitizer build runs this test";
#endif

    RelaySession session;
    ASSERT_TRUE (session.startPeer());

    ArdourSession ardour (session.root.getChildFile ("ardour"), session.environment());
    session.relayHost = &ardour.ardour;
    ASSERT_TRUE (ardour.make()) << ardour.failure;
    ASSERT_TRUE (ardour.open()) << ardour.failure;

    // The relay's editor opened with the session: that starts its connection.
    ASSERT_TRUE (session.clientSaid ("relay < relay_connected~1~48000~512")) << ardour.ardour.describe();
    ASSERT_TRUE (session.relayLogHas ("Creating editor..."));
    ASSERT_TRUE (session.relayLogHas ("connection thread ending..."));

    session.toClient ("segment-set listenRequested 1");
    ASSERT_TRUE (session.clientSaid ("segment = set listenRequested 1"));
    ASSERT_TRUE (session.clientSaid ("relay < start_listen~*"));

    ASSERT_TRUE (ardour.sendOsc ("/transport_play"));
    ASSERT_TRUE (session.clientSaid ("relay < play~*"));

    // The segment fills while the track rolls, and the client gets the ramp.
    const auto* segment = session.segment.block();
    ASSERT_NE (segment, nullptr);
    const auto firstWrite = segment->writePosition.load();
    ASSERT_TRUE (runUntil ([&] { return segment->writePosition.load() != firstWrite; }, ardour.ardour));
    ASSERT_TRUE (runUntil ([&]
    {
        return readReceived (session.clientDump (true), session.clientDump (false)).rampLength >= 12000;
    }, session.programs()));

    ASSERT_TRUE (ardour.sendOsc ("/transport_stop"));
    ASSERT_TRUE (session.clientSaid ("relay < stop~*"));

    // Once stopped, the track is silent again: what came before is one
    // unbroken stretch of the ramp from the start of the timeline.
    const auto stoppedAt = session.clientDump (true).size();
    ASSERT_TRUE (runUntil ([&] { return session.clientDump (true).size() >= stoppedAt + 4096; }, session.programs()));
    const auto received = readReceived (session.clientDump (true), session.clientDump (false));
    EXPECT_EQ (received.fault, "");
    EXPECT_GE (received.rampLength, 12000u);
    EXPECT_GE (received.firstPosition, 0);
    EXPECT_LT (received.firstPosition, 48000);

    // Quitting closes the session, which deletes the relay: it says goodbye.
    // What Ardour 7.3 does after that is its own: now and then it crashes or
    // hangs in its own quit path once the session is gone, so its end is not
    // counted, and one that hangs is ended here.
    // Ardour may be gone before the client has written the goodbye down: the
    // wait leans on the client alone.
    ASSERT_TRUE (ardour.sendOsc ("/access_action", "Common/Quit"));
    ASSERT_TRUE (session.clientSaid ("relay < relay_connected~0", 0, session.client));
    ASSERT_TRUE (session.relayLogHas ("Relay shutting down.."));

    if (ardour.ardour.waitForExit (20000) != 0)
        std::cout << "Ardour did not end cleanly after the relay had gone:\n"
                  << ardour.ardour.output().getLastCharacters (2000) << "\n";

    // Ardour asks for the editor again when it maps the plug-in's window,
    // at a moment of its own: only the first creation is in a fixed place.
    auto log = session.relayLog();
    const auto firstEditor = log.indexOf ("Creating editor...");
    for (int i = log.size(); --i > firstEditor;)
        if (log[i] == "Creating editor...")
            log.remove (i);

    auto expected = connectedStartLog();
    expected.insert (expected.end(), {
                   { "Sending command: start_listen~" + commandCounter },
                   { "Sending command: play~" + commandCounter },
                   { "Sending command: stop~" + commandCounter },
                   { "Relay shutting down\\.\\." },
               });
    EXPECT_EQ (compareLog (log, expected), "") << session.relayLog().joinIntoString ("\n");

    // Ardour itself is not instrumented: only reports that name our code count.
    EXPECT_EQ (ardour.reportsAboutOurCode().joinIntoString ("\n"), "");

    for (auto& report : ardour.otherReports())
        std::cout << "A sanitizer report from Ardour's own code (not counted):\n" << report << "\n";
}
} // namespace sv::test
