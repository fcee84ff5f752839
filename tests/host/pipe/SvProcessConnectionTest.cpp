// The host's connection on a real pipe, with a raw peer in the test process.
#include "tests/host/pipe/HostPipeFixture.h"
#include "tests/support/OtherAccount.h"

#include <future>
#include <sys/stat.h>

namespace sv
{
namespace
{
using test::RawPipePeer;

class SvProcessConnectionTest : public test::HostPipeFixture
{
};

TEST_F (SvProcessConnectionTest, ConnectedInAnyLetterCaseIsAnsweredWithTheDeepLinkValues)
{
    parseDeepLink ("app://collab_code=AB&referral_id=&session_id=7");

    for (auto word : { "connected", "CONNECTED", "Connected" })
    {
        SCOPED_TRACE (word);
        RawPipePeer peer;
        ASSERT_TRUE (peer.open (pipePath));
        ASSERT_TRUE (peer.writeFrame (juce::String (word)));
        EXPECT_TRUE (peer.waitForFrame ("ready_for_login~AB~~7")) << peer.frames().joinIntoString ("|");

        peer.close();
        ASSERT_TRUE (connection().createHostPipe());
    }
}

TEST_F (SvProcessConnectionTest, TheHostIsSilentUntilThePeerSpeaksAndQueuesNothing)
{
    RawPipePeer peer;
    ASSERT_TRUE (peer.open (pipePath));

    sendPipeMessage ("set_size~1~1");
    sendLoginCommand (true);
    settle();
    EXPECT_FALSE (connection().isPeerConnected());

    // A word that only looks like "connected" gets no answer but still counts as contact.
    ASSERT_TRUE (peer.writeFrame ("connected~x"));
    ASSERT_TRUE (test::runUntil ([this] { return connection().isPeerConnected(); }));
    sendPipeMessage ("set_size~2~2");
    sendLoginCommand (true);

    ASSERT_TRUE (peer.waitForFrame ("connect_to_studio~0~0~0"));
    EXPECT_EQ (peer.frames(), juce::StringArray ({ "set_size~2~2", "connect_to_studio~0~0~0" }));
}

TEST_F (SvProcessConnectionTest, WindowAndViewCommandsReachTheBusExactlyAsReceived)
{
    RawPipePeer peer;
    connectPeer (peer);

    const juce::StringArray posted { "open_audio_settings", "Record_Start", "record_end", "SWAP_VERSIONS",
                                     "open_view~Login~805~465", "Open_View~",
                                     juce::String (juce::CharPointer_UTF8 ("set_window_title~\xc3\x9cnic\xc3\xb6" "de ~ title")),
                                     "set_always_on_top~1~reply_word~arg", "display_warning_message~Title~Body",
                                     "mix_panel_visible~12~-3" };
    const juce::StringArray ignored { "open_view", "record_start~1", "set_window_title", "unknown~1",
                                      "no such word", "~", "update_audio_settings_daw~48000~512" };

    for (auto& text : ignored)
        ASSERT_TRUE (peer.writeFrame (text));
    for (auto& text : posted)
        ASSERT_TRUE (peer.writeFrame (text));

    EXPECT_TRUE (test::runUntil ([&] { return busMessages.size() >= posted.size(); }));
    settle();
    EXPECT_EQ (busMessages, posted);
    EXPECT_TRUE (peer.frames().isEmpty()) << peer.frames().joinIntoString ("|");
}

TEST_F (SvProcessConnectionTest, BadInputChangesNothingAndLosesNothing)
{
    RawPipePeer peer;
    ASSERT_TRUE (peer.open (pipePath));

    // An empty frame is not delivered: it is no contact.
    ASSERT_TRUE (peer.writeFrame (juce::MemoryBlock()));
    settle();
    EXPECT_FALSE (connection().isPeerConnected());

    const char notUtf8[] = "open_view~\xff\xfe~1~2";
    const char withNul[] = "connected\0open_view~x";
    juce::String hugeTitle = "set_window_title~" + juce::String::repeatedString ("x", 1 << 20);

    ASSERT_TRUE (peer.writeFrame (juce::MemoryBlock (notUtf8, sizeof (notUtf8) - 1)));
    ASSERT_TRUE (peer.writeFrame (juce::MemoryBlock (withNul, sizeof (withNul) - 1)));
    ASSERT_TRUE (peer.writeFrame ("update_audio_settings_daw~fast~-"));
    ASSERT_TRUE (peer.writeFrame ("set_always_on_top"));
    ASSERT_TRUE (peer.writeFrame (hugeTitle));
    ASSERT_TRUE (peer.writeFrame ("open_view~Login~1~2~extra~fields"));

    EXPECT_TRUE (test::runUntil ([&] { return busMessages.size() >= 2; }));
    settle();
    ASSERT_EQ (busMessages.size(), 2);
    EXPECT_EQ (busMessages[0], hugeTitle);
    EXPECT_EQ (busMessages[1], "open_view~Login~1~2~extra~fields");

    // None of it was answered, and the host still talks to the peer.
    EXPECT_TRUE (connection().isPeerConnected());
    sendPipeMessage ("window_resize_done");
    EXPECT_TRUE (peer.waitForFrame ("window_resize_done"));
    EXPECT_EQ (peer.frames().size(), 1);
}

/** The peer misbehaves; afterwards the host must stay usable and work with
    the next peer on a new pipe. */
struct BrokenPeerCase
{
    const char* name;
    std::function<void (RawPipePeer&)> misbehave;
};

// The case's name, also in CTest's test name (instead of its raw bytes).
void PrintTo (const BrokenPeerCase& c, std::ostream* os)
{
    *os << c.name;
}

class BrokenPeerTest : public test::HostPipeFixture,
                       public ::testing::WithParamInterface<BrokenPeerCase>
{
};

TEST_P (BrokenPeerTest, TheHostGivesThePeerUpAndWorksWithTheNextOne)
{
    {
        RawPipePeer peer;
        connectPeer (peer);
        GetParam().misbehave (peer);
        settle();

        // The next sends must come back at once or within the bound, not hang.
        auto sends = std::async (std::launch::async, []
        {
            for (int i = 0; i < 4; ++i)
                sendPipeMessage ("plugin_window_position~" + juce::String::repeatedString ("9", 40000));
        });
        ASSERT_EQ (sends.wait_for (std::chrono::seconds (20)), std::future_status::ready) << "a send blocked";

        EXPECT_TRUE (test::runUntil ([this] { return ! connection().isPeerConnected() && ! connection().isConnected(); }));
    }

    // Whatever the old pipe left in flight does not count as the next peer's contact.
    ASSERT_TRUE (connection().createHostPipe());
    settle();
    EXPECT_FALSE (connection().isPeerConnected());

    RawPipePeer next;
    ASSERT_TRUE (next.open (pipePath));
    ASSERT_TRUE (next.writeFrame ("connected"));
    EXPECT_TRUE (next.waitForFrame ("ready_for_login~0~0~0"));
    ASSERT_TRUE (next.writeFrame ("open_view~Sequencer~1~2"));
    EXPECT_TRUE (test::runUntil ([this] { return busMessages.contains ("open_view~Sequencer~1~2"); }));
}

INSTANTIATE_TEST_SUITE_P (
    Peers, BrokenPeerTest,
    ::testing::Values (
        BrokenPeerCase { "WrongMagicNumber", [] (RawPipePeer& p)
                         {
                             p.writeFrame (juce::MemoryBlock ("connected", 9), 0x12345678);
                             // JUCE's reader stops at it without a word; the sends are to find it stopped.
                             ASSERT_TRUE (test::runUntil ([] { return ! ProcessWide<SvProcessConnection>::get()->isConnected(); }));
                         } },
        BrokenPeerCase { "DiesMidFrame", [] (RawPipePeer& p)
                         {
                             const juce::uint32 header[2] = { RawPipePeer::magic, 100 };
                             p.writeRaw (header, sizeof (header));
                             p.writeRaw ("open_view~", 10);
                             p.close();
                         } },
        BrokenPeerCase { "GoesAway", [] (RawPipePeer& p) { p.close(); } }));

TEST_F (SvProcessConnectionTest, APeerThatStallsLosesTheFramesSentMeanwhileButNotTheConnection)
{
    RawPipePeer peer;
    connectPeer (peer);
    peer.stopReading();

    // More than the pipe holds, in frames longer than one atomic pipe write,
    // so that one of them stops partway.
    auto bigFrame = [] (int i) { return "plugin_window_position~" + juce::String (i) + "~" + juce::String::repeatedString ("9", 40000); };
    auto sends = std::async (std::launch::async, [&]
    {
        for (int i = 0; i < 4; ++i)
            sendPipeMessage (bigFrame (i));
    });
    ASSERT_EQ (sends.wait_for (std::chrono::seconds (20)), std::future_status::ready) << "a send blocked";
    settle();

    // The host still hears the stalled peer and still counts it as connected.
    EXPECT_TRUE (connection().isPeerConnected());
    EXPECT_TRUE (connection().isConnected());
    ASSERT_TRUE (peer.writeFrame ("record_end"));
    EXPECT_TRUE (test::runUntil ([this] { return busMessages.contains ("record_end"); }));

    // Once the peer reads again, the next frame arrives, and everything in
    // between arrived whole: the frame that stopped partway was completed
    // first, the ones that found no room were dropped.
    // The frame that stopped partway waits for room no longer than a send's
    // bound: the reader has made room once the first frame is through.
    peer.startReading();
    ASSERT_TRUE (test::runUntil ([&] { return peer.frames().size() >= 1; }));
    sendPipeMessage ("window_resize_done");
    ASSERT_TRUE (peer.waitForFrame ("window_resize_done")) << peer.frames().size();
    EXPECT_FALSE (peer.sawBrokenFrame());

    auto frames = peer.frames();
    EXPECT_EQ (frames.size(), 3) << "two frames fit the pipe, the others were dropped";
    EXPECT_EQ (frames[0], bigFrame (0));
    EXPECT_EQ (frames[1], bigFrame (1));
    EXPECT_EQ (frames.strings.getLast(), "window_resize_done");
}

TEST_F (SvProcessConnectionTest, AFrameCutShortByTheCloseDoesNotReachTheNextPipe)
{
    // As the plug-in's unload does it (close, then create again in one go),
    // and as a pipe made afresh while open (the create closes the old pipe).
    for (const bool closedFirst : { true, false })
    {
        SCOPED_TRACE (closedFirst ? "closed, then made again" : "made afresh while open");

        {
            test::RawPipePeer peer;
            ASSERT_TRUE (peer.open (pipePath));
            const juce::uint32 header[2] = { RawPipePeer::magic, 100 };
            ASSERT_TRUE (peer.writeRaw (header, sizeof (header)));
            ASSERT_TRUE (peer.writeRaw ("connected", 9));
            settle();

            if (closedFirst)
                connection().disconnect (-1, juce::InterprocessConnection::Notify::yes);

            ASSERT_TRUE (connection().createHostPipe());
        }

        settle();
        EXPECT_FALSE (connection().isPeerConnected());

        RawPipePeer next;
        ASSERT_TRUE (next.open (pipePath));
        sendPipeMessage ("set_size~1~1");
        ASSERT_TRUE (next.writeFrame ("connected"));
        EXPECT_TRUE (next.waitForFrame ("ready_for_login~0~0~0"));
        EXPECT_EQ (next.frames(), juce::StringArray ({ "ready_for_login~0~0~0" }));

        next.close();
        ASSERT_TRUE (connection().createHostPipe());
    }
}

TEST_F (SvProcessConnectionTest, ThePipeIsOpenToItsOwnerOnlyAlsoWhenMadeAfreshWhileOpen)
{
    // The fixture made the pipe once; it is then made afresh while the
    // connection still holds it.
    for (int creation = 1; creation <= 3; ++creation)
    {
        SCOPED_TRACE ("creation " + std::to_string (creation));

        if (creation > 1)
        {
            ASSERT_TRUE (connection().createHostPipe());
        }

        for (auto* suffix : { "_in", "_out" })
        {
            const auto path = (pipePath + suffix).toStdString();
            struct stat info {};
            ASSERT_EQ (::stat (path.c_str(), &info), 0) << suffix;
            EXPECT_TRUE (S_ISFIFO (info.st_mode)) << suffix;
            EXPECT_EQ (info.st_mode & 0777, 0600u) << suffix;
            EXPECT_NE (test::otherAccountOpens (path), test::OtherAccountOpen::opened) << suffix;
        }
    }

    // The pipe made last is the one in use.
    RawPipePeer peer;
    connectPeer (peer, "connected");
    EXPECT_TRUE (peer.waitForFrame ("ready_for_login~0~0~0")) << peer.frames().joinIntoString ("|");
}

TEST_F (SvProcessConnectionTest, DisconnectFromThePeerClosesTheHostsEnd)
{
    RawPipePeer peer;
    connectPeer (peer);
    ASSERT_TRUE (peer.writeFrame ("Disconnect"));

    EXPECT_TRUE (test::runUntil ([this] { return ! connection().isConnected(); }));
    EXPECT_FALSE (connection().isPeerConnected());
    EXPECT_FALSE (juce::File (pipePath + "_in").exists());

    // Nothing is received (the peer's write finds no reader) or sent any more.
    EXPECT_FALSE (peer.writeFrame ("connected"));
    sendPipeMessage ("set_size~1~1");
    settle();
    EXPECT_TRUE (peer.frames().isEmpty()) << peer.frames().joinIntoString ("|");
}

TEST_F (SvProcessConnectionTest, AnAudioSettingsRequestWithoutAnAudioManagerIsIgnored)
{
    RawPipePeer peer;
    connectPeer (peer);
    ASSERT_TRUE (peer.writeFrame ("update_audio_settings_daw~44100~256"));
    ASSERT_TRUE (peer.writeFrame ("open_audio_settings"));

    EXPECT_TRUE (test::runUntil ([&] { return busMessages.contains ("open_audio_settings"); }));
    EXPECT_EQ (busMessages, juce::StringArray ({ "open_audio_settings" }));
    EXPECT_EQ (StateStore::getNumber ("display_audio_warning"), 0.0);
    EXPECT_TRUE (peer.frames().isEmpty());
}
} // namespace
} // namespace sv
