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
    const auto pipePath = test::makeTempFolder ("peer").getChildFile ("pipe").getFullPathName();

    // The host's side as a shell: it makes the FIFOs and reads from both
    // (read-write, as JUCE opens them) until it is killed.
    test::ProgramRunner host;
    ASSERT_TRUE (host.start ("/bin/sh", { "-c", "mkfifo \"$0_in\" \"$0_out\" && exec 3<>\"$0_in\" 4<>\"$0_out\" && echo reading && exec sleep 600",
                                          pipePath }));
    ASSERT_TRUE (test::runUntil ([&] { return host.output().contains ("reading"); }, host));

    test::TestPipePeer told, untold;
    ASSERT_TRUE (told.open (pipePath, host));
    ASSERT_TRUE (untold.open (pipePath));
    ASSERT_TRUE (told.sendText ("connected"));
    ASSERT_TRUE (untold.sendText ("connected"));

    host.signal (SIGKILL);
    ASSERT_NE (host.waitForExit(), 0);

    EXPECT_FALSE (untold.sendText ("connected")) << "the first write to an ended host fails instead of retrying";

    const test::ShortCeiling ceiling;
    const auto waited = told.waitFor ("ready_for_login~0~0~0");
    EXPECT_FALSE (waited);
    EXPECT_THAT (waited.message(), ::testing::AllOf (::testing::StartsWith ("the wait ended with the program"),
                                                     ::testing::HasSubstr ("ended by signal 9")));
}
} // namespace
} // namespace sv
