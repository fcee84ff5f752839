// The pipe peer that plays the collaboration client: it must keep hearing a
// host however long the host stays silent.
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPipePeer.h"

#include <gtest/gtest.h>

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
} // namespace
} // namespace sv
