// Sends from the message thread and an audio-like thread at once.
#include "tests/host/pipe/HostPipeFixture.h"

#include <thread>

namespace sv
{
namespace
{
using SvProcessConnectionThreadTest = test::HostPipeFixture;

TEST_F (SvProcessConnectionThreadTest, ConcurrentSendsNeverInterleaveTheirFrames)
{
    test::RawPipePeer peer;
    connectPeer (peer);

    // Frames larger than the pipe's atomic write size, so that unserialised
    // writers would mix their bytes.
    constexpr int perThread = 200;
    auto text = [] (const char* who, int i) { return juce::String (who) + "~" + juce::String (i) + "~" + juce::String::repeatedString (who, 1500 + i); };

    std::thread audio ([&]
    {
        for (int i = 0; i < perThread; ++i)
            sendPipeMessage (text ("audio", i));
    });

    for (int i = 0; i < perThread; ++i)
        sendPipeMessage (text ("ui", i));

    audio.join();

    EXPECT_TRUE (test::runUntil ([&] { return peer.frames().size() >= 2 * perThread || peer.sawBrokenFrame(); }));
    EXPECT_FALSE (peer.sawBrokenFrame());

    // Every frame arrives whole, and each thread's frames in its own order.
    int next[2] = { 0, 0 };
    for (auto& frame : peer.frames())
    {
        auto who = frame.upToFirstOccurrenceOf ("~", false, false);
        auto& expected = next[who == "audio" ? 0 : 1];
        ASSERT_EQ (frame, text (who.toRawUTF8(), expected)) << "frame damaged or out of order";
        ++expected;
    }
    EXPECT_EQ (next[0], perThread);
    EXPECT_EQ (next[1], perThread);
}
} // namespace
} // namespace sv
