// Random input through the relay's real pipe, written into the side that the
// relay reads: the relay must survive it and still act on a well-formed
// command afterwards.
#include "tests/relay/RelayTestSupport.h"

#include "relay/threads/RelayLogText.h"
#include "tests/support/RandomPipeInput.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace sv::test
{
namespace
{
/** A second writer on the server's outgoing FIFO, so that the test can put
    bytes there that the server's own connection never would. */
class RawFifoWriter final
{
public:
    explicit RawFifoWriter (const juce::String& path) : fd (::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~RawFifoWriter() { if (fd >= 0) ::close (fd); }

    bool isOpen() const { return fd >= 0; }

    bool write (const std::string& bytes)
    {
        size_t done = 0;

        while (done < bytes.size())
        {
            auto count = ::write (fd, bytes.data() + done, bytes.size() - done);

            if (count > 0)
            {
                done += (size_t) count;
                continue;
            }

            if (count < 0 && errno != EAGAIN && errno != EINTR)
                return false;

            // The relay delivers on the message thread: keep it running while the pipe is full.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        return true;
    }

private:
    int fd;
};

TEST (RelayPipeFuzzTest, RandomMessagesAreSurvivedAndAWellFormedCommandStillActs)
{
    ConnectedRelay relay;
    RawFifoWriter writer (relay.channels.pipePath + "_out");
    ASSERT_TRUE (writer.isOpen());

    RandomPipeInput input (20261213u, { "record_start", "record_end", "relay_connected", "play", "stop",
                                        "start_listen", "stop_listen", "connected", "disconnect" });
    int delivered = 0;

    for (int i = 0; i < 1000; ++i)
    {
        const auto body = input.payload();
        delivered += body.empty() ? 0 : 1; // an empty frame is never delivered
        ASSERT_TRUE (writer.write (RandomPipeInput::frame (body)));
    }

    auto received = [&] { return linesStartingWith (relayLogLines (*relay.processor), RelayLogText::receivingMessage).size(); };
    ASSERT_TRUE (runUntil ([&] { return received() >= delivered; })) << received() << " of " << delivered;

    relay.segment.block().recording = 0;
    ASSERT_TRUE (writer.write (RandomPipeInput::frame ("record_start")));
    EXPECT_TRUE (runUntil ([&] { return relay.segment.block().recording.load() == 1; }));
    EXPECT_EQ (relay.processor->getState(), RelayState::Recording);

    // Broken framing ends what the relay reads from this pipe, nothing more.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (writer.write (input.brokenFrame()));

    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
}
} // namespace
} // namespace sv::test
