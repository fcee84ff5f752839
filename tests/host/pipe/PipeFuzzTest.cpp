// Random input through the host's real pipe: the host must survive all of it
// and still answer a well-formed "connected" afterwards.
#include "tests/host/pipe/HostPipeFixture.h"
#include "tests/support/RandomPipeInput.h"

#include <algorithm>
#include <cctype>

namespace sv
{
namespace
{
using test::RandomPipeInput;
using test::RawPipePeer;

class PipeFuzzTest : public test::HostPipeFixture
{
protected:
    // Every word the host acts on; bare "quit_application" and "disconnect"
    // end the session by design and are left out where they would.
    RandomPipeInput input { 20261213u, { "open_audio_settings", "record_start", "record_end", "swap_versions", "disconnect",
                                         "quit_application", "connected", "open_view", "set_window_title",
                                         "set_always_on_top", "display_warning_message", "mix_panel_visible",
                                         "update_audio_settings_daw" } };

    std::string wellFramedPayload()
    {
        for (;;)
        {
            auto body = input.payload();
            auto lower = body;
            std::transform (lower.begin(), lower.end(), lower.begin(), [] (unsigned char c) { return (char) std::tolower (c); });

            if (lower != "quit_application" && lower != "disconnect")
                return body;
        }
    }

    static void write (RawPipePeer& peer, const std::string& bytes) { ASSERT_TRUE (peer.writeRaw (bytes.data(), bytes.size())); }

    /** A peer on the current pipe says "connected" and must be answered. */
    void expectConnectedIsAnswered()
    {
        RawPipePeer peer;
        ASSERT_TRUE (peer.open (pipePath));
        ASSERT_TRUE (peer.writeFrame ("connected"));
        EXPECT_TRUE (peer.waitForFrame ("ready_for_login~AFTER~0~0")) << peer.frames().joinIntoString ("|");
    }
};

TEST_F (PipeFuzzTest, RandomWellFramedMessagesAreSurvivedOnOnePipe)
{
    RawPipePeer peer;
    ASSERT_TRUE (peer.open (pipePath));

    for (int i = 0; i < 2000; ++i)
    {
        write (peer, RandomPipeInput::frame (wellFramedPayload()));

        if (i % 100 == 0)
            settle();
    }

    // The frames are handled in order: once this one is on the bus, no
    // "connected" of the fuzz can be answered after the link below.
    ASSERT_TRUE (peer.writeFrame ("open_view~fuzz_end"));
    ASSERT_TRUE (test::runUntil ([this] { return busMessages.contains ("open_view~fuzz_end"); }));
    parseDeepLink ("app://collab_code=AFTER");
    ASSERT_TRUE (peer.writeFrame ("connected"));
    EXPECT_TRUE (peer.waitForFrame ("ready_for_login~AFTER~0~0")) << peer.frames().joinIntoString ("|");
    EXPECT_FALSE (peer.sawBrokenFrame());
}

TEST_F (PipeFuzzTest, BrokenFramingCostsOnlyThatPipe)
{
    parseDeepLink ("app://collab_code=AFTER");

    for (int round = 0; round < 30; ++round)
    {
        SCOPED_TRACE (round);
        {
            RawPipePeer peer;
            ASSERT_TRUE (peer.open (pipePath));

            for (auto n = input.below (4); n > 0; --n)
                write (peer, RandomPipeInput::frame (wellFramedPayload()));

            write (peer, input.brokenFrame());

            for (auto n = input.below (3); n > 0; --n)
                write (peer, RandomPipeInput::frame (wellFramedPayload()));

            settle();

            // Half the peers leave before the host's unload, half after.
            if (round % 2 == 0)
                peer.close();

            // As the plug-in's unload does it: close and create again.
            connection().disconnect (-1, juce::InterprocessConnection::Notify::yes);
            ASSERT_TRUE (connection().createHostPipe());
        }

        settle();
        expectConnectedIsAnswered();
        connection().disconnect (-1, juce::InterprocessConnection::Notify::yes);
        ASSERT_TRUE (connection().createHostPipe());
    }
}
} // namespace
} // namespace sv
