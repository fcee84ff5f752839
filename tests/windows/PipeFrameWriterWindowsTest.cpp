// The host's bounded frame writes over a real Windows named pipe, with the
// plug-in's side in a process of its own (ChildModes "pipe-peer").
#include "platform/PipeFrameWriter.h"
#include "tests/windows/ChildModes.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
using sv::platform::PipeFrameWriter;
using sv::test::ChildModes::framePayload;

constexpr juce::uint32 magic = 0xf2b49e2c;

// The host's end: creates the pipe, collects what the peer says.
class HostEnd final : public juce::InterprocessConnection
{
public:
    HostEnd() : juce::InterprocessConnection (false, magic) {}
    ~HostEnd() override { disconnect(); }

    juce::StringArray heard()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return received;
    }

    bool waitFor (const juce::String& text, int timeoutMs = 60000)
    {
        for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs; juce::Time::getMillisecondCounter() < end;)
        {
            if (heard().contains (text))
                return true;
            juce::Thread::sleep (5);
        }
        return false;
    }

    /** Creates the pipe under a name of its own and starts the peer process
        in the given mode (with its extra arguments); null unless the peer
        says it is ready. */
    std::unique_ptr<juce::ChildProcess> startPeer (juce::StringArray modeAndArguments)
    {
        if (! createPipe (name, -1, true))
            return nullptr;

        modeAndArguments.insert (0, name);
        modeAndArguments.insert (0, "pipe-peer");
        auto peer = sv::test::ChildModes::start (modeAndArguments);
        return peer != nullptr && waitFor ("ready") ? std::move (peer) : nullptr;
    }

    const juce::String name = "sv-win-test-" + juce::String::toHexString (juce::Random().nextInt64());
    PipeFrameWriter writer { *this };

private:
    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock& message) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        received.add (message.toString());
    }

    std::mutex mutex;
    juce::StringArray received;
};

juce::MemoryBlock text (const char* t)
{
    return { t, std::strlen (t) };
}
} // namespace

TEST (PipeFrameWriterWindowsTest, FramesOfEverySizeArriveWholeAndInOrder)
{
    HostEnd host;
    const auto& name = host.name;
    auto peer = host.startPeer ({ "read" });
    ASSERT_NE (peer, nullptr);

    const int sizes[] = { 8, 100, 4088, 4096, 70000, 9 };

    for (int i = 0; i < (int) std::size (sizes); ++i)
        EXPECT_EQ (host.writer.write (name, magic, framePayload (i, sizes[i]), 30000), PipeFrameWriter::Result::written) << sizes[i];

    for (int i = 0; i < (int) std::size (sizes); ++i)
        EXPECT_TRUE (host.waitFor ("got " + juce::String (i) + " whole")) << sizes[i];

    EXPECT_EQ (host.writer.write (name, magic, text ("quit"), 30000), PipeFrameWriter::Result::written);
    EXPECT_TRUE (peer->waitForProcessToFinish (60000));
    EXPECT_EQ (peer->getExitCode(), 0u);
    EXPECT_FALSE (host.heard().joinIntoString ("|").contains ("cut"));
}

// A peer that stops reading costs one frame, not the connection: once it
// reads again it gets every frame that was reported written, each whole.
TEST (PipeFrameWriterWindowsTest, AStalledPeerDropsAFrameAndThenHearsTheRestWhole)
{
    HostEnd host;
    const auto& name = host.name;
    auto goOn = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + ".go");
    auto peer = host.startPeer ({ "stall", goOn.getFullPathName() });
    ASSERT_NE (peer, nullptr);

    juce::Array<int> written;
    bool timedOut = false;

    for (int i = 0; i < 64 && ! timedOut; ++i)
    {
        auto result = host.writer.write (name, magic, framePayload (i, 16000), 300);
        ASSERT_NE (result, PipeFrameWriter::Result::noReader);
        timedOut = result != PipeFrameWriter::Result::written;

        if (! timedOut)
            written.add (i);
    }

    EXPECT_TRUE (timedOut) << "the stalled peer took every frame";
    goOn.create();

    EXPECT_EQ (host.writer.write (name, magic, framePayload (100, 50), 30000), PipeFrameWriter::Result::written);
    EXPECT_TRUE (host.waitFor ("got 100 whole"));

    for (auto i : written)
        EXPECT_TRUE (host.heard().contains ("got " + juce::String (i) + " whole")) << i;

    EXPECT_FALSE (host.heard().joinIntoString ("|").contains ("cut"));
    EXPECT_FALSE (host.heard().contains ("bad magic"));

    host.writer.write (name, magic, text ("quit"), 30000);
    EXPECT_TRUE (peer->waitForProcessToFinish (60000));
    goOn.deleteFile();
}

// JUCE's server end waits for the next client once its peer has gone, so a
// write then either meets the closed pipe (noReader) or waits out its time.
TEST (PipeFrameWriterWindowsTest, AWriteToAPeerThatLeftIsNeverReportedWritten)
{
    HostEnd host;
    const auto& name = host.name;
    auto peer = host.startPeer ({ "leave" });
    ASSERT_NE (peer, nullptr);
    ASSERT_TRUE (peer->waitForProcessToFinish (60000));

    const auto result = host.writer.write (name, magic, text ("hello"), 1000);
    EXPECT_TRUE (result == PipeFrameWriter::Result::noReader || result == PipeFrameWriter::Result::timedOut);
}
