// The pipe peer that plays the collaboration client: it must keep hearing a
// host however long the host stays silent, and notice a host that has ended.
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPipePeer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

namespace sv
{
namespace
{
/** The host's side of the pipe, in this process. */
class SilentPipeServer final : public juce::InterprocessConnection
{
public:
    SilentPipeServer() : juce::InterprocessConnection (false, 0xf2b49e2c) {}
    ~SilentPipeServer() override { disconnect (2000, Notify::no); }

    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock&) override {}
};

TEST (TestPipePeerTest, HearsAHostThatWasSilentForSeconds)
{
    const auto pipePath = test::makeTempFolder ("peer").getChildFile ("pipe").getFullPathName();
    SilentPipeServer host;
    ASSERT_TRUE (host.createPipe (pipePath, -1, true));

    test::TestPipePeer peer;
    ASSERT_TRUE (peer.open (pipePath));

    // Longer than a read time-out of two seconds, after which JUCE would
    // have ended the peer's reader.
    juce::Thread::sleep (3500);

    const juce::String text ("ready_for_login~0~0~0");
    ASSERT_TRUE (host.sendMessage (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())));
    EXPECT_TRUE (peer.waitFor (text)) << peer.received().joinIntoString ("|");
}

// A host killed while the peer is connected leaves its FIFOs behind, and
// nothing of JUCE's client notices. A write of a peer that was not told which
// program the host is goes to the FIFO, and fails there instead of retrying
// for ever; a peer told its host ends its waits with it, at once (under a
// ceiling of seconds, so that a wait that missed the end fails quickly).
TEST (TestPipePeerTest, AKilledHostFailsTheSendsAndWaitsAtOnce)
{
    const auto folder = test::makeTempFolder ("peer");
    const auto toldPipe = folder.getChildFile ("told").getFullPathName(), untoldPipe = folder.getChildFile ("untold").getFullPathName();

    // The host's side as a shell, with a pipe for each peer (a pipe has one
    // client): it makes the FIFOs and reads from them (read-write, as JUCE
    // opens them) until it is killed.
    test::ProgramRunner host;
    ASSERT_TRUE (host.start ("/bin/sh", { "-c", "mkfifo \"$0_in\" \"$0_out\" \"$1_in\" \"$1_out\""
                                                " && exec 3<>\"$0_in\" 4<>\"$0_out\" 5<>\"$1_in\" 6<>\"$1_out\" && echo reading && exec sleep 600",
                                          toldPipe, untoldPipe }));
    ASSERT_TRUE (test::runUntil ([&] { return host.output().contains ("reading"); }, host));

    test::TestPipePeer told, untold;
    ASSERT_TRUE (told.open (toldPipe, host));
    ASSERT_TRUE (untold.open (untoldPipe));
    ASSERT_TRUE (told.sendText ("connected"));
    ASSERT_TRUE (untold.sendText ("connected"));

    host.signal (SIGKILL);
    ASSERT_NE (host.waitForExit(), 0);

    EXPECT_FALSE (untold.sendText ("connected")) << "the first write to an ended host fails instead of retrying";

    const test::ShortCeiling ceiling;
    const auto waited = told.waitFor ("ready_for_login~0~0~0");
    EXPECT_FALSE (waited);
    EXPECT_THAT (waited.message(), ::testing::AllOf (::testing::StartsWith ("the wait ended with the program"),
                                                     ::testing::HasSubstr ("ended by signal 9"),
                                                     ::testing::Not (::testing::HasSubstr ("could not hear"))));
}

// A host that writes its last frame, removes its FIFOs and quits, as a JUCE
// host does: the peer still hears that frame, and a wait for anything more
// ends as soon as the peer has heard all the host wrote.
TEST (TestPipePeerTest, AnEndedHostIsHeardToItsLastFrameAndNoFurther)
{
    const auto pipePath = test::makeTempFolder ("peer").getChildFile ("pipe").getFullPathName();
    const auto go = pipePath + ".go";

    // The frame: the magic number and the length, little-endian, then "bye".
    test::ProgramRunner host;
    ASSERT_TRUE (host.start ("/bin/sh", { "-c", "mkfifo \"$0_in\" \"$0_out\" && exec 3<>\"$0_in\" 4<>\"$0_out\" && echo reading"
                                                " && while [ ! -e \"$0.go\" ]; do sleep 0.01; done"
                                                " && printf '\\054\\236\\264\\362\\003\\000\\000\\000bye' >&4"
                                                " && rm \"$0_in\" \"$0_out\"",
                                          pipePath }));
    ASSERT_TRUE (test::runUntil ([&] { return host.output().contains ("reading"); }, host));

    test::TestPipePeer peer;
    ASSERT_TRUE (peer.open (pipePath, host));
    ASSERT_TRUE (juce::File (go).create());
    ASSERT_EQ (host.waitForExit(), 0) << host.describe();

    EXPECT_TRUE (peer.waitFor ("bye"));

    const test::ShortCeiling ceiling;
    const auto waited = peer.waitFor ("ready_for_login~0~0~0");
    EXPECT_FALSE (waited);
    EXPECT_THAT (waited.message(), ::testing::AllOf (::testing::StartsWith ("the wait ended with the program"),
                                                     ::testing::HasSubstr ("exited with status 0"),
                                                     ::testing::Not (::testing::HasSubstr ("could not hear"))));
    EXPECT_EQ (peer.received(), juce::StringArray ("bye")) << "the peer's own mark is not a message";
}
} // namespace
} // namespace sv
