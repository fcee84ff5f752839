/*
 * Builds the fixtures that the relay tests share: a private pipe and shared-memory segment, the
 * client's side of each, a settable play head and helpers for the relay's log. RelayChannels gives
 * every instance a fresh number and exports the pipe path and segment name through two environment
 * variables, so it must exist before any processor is built. TestSegment maps a boost
 * shared-memory object sized to RelayMemoryBlock, and TestPipeServer creates the pipe and records
 * the texts it receives under a mutex. ConnectedRelay declares channels, segment and server before
 * the processor, so all three exist when its constructor builds the relay and waits for it to
 * connect.
 */
#include "tests/relay/RelayTestSupport.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace sv::test
{
namespace bip = boost::interprocess;

namespace
{
// Atomic so that fixtures made on different threads still get distinct numbers within the process.
std::atomic<int> channelCounter { 0 };
} // namespace

RelayChannels::RelayChannels()
{
    // Pre-increment, so the first fixture's names end in "1".
    const auto n = juce::String (++channelCounter);
    pipePath = makeTempFolder ("pipe").getChildFile ("relay" + n).getFullPathName();
    // Under the test process's own prefix, where its launcher looks for
    // what a test leaves behind.
    segmentName = "sv-test-" + juce::String ((int) ::getpid()) + "-relay-" + n;

    ::setenv ("SONVELLA_RELAY_PIPE", pipePath.toRawUTF8(), 1);
    ::setenv ("SONVELLA_RELAY_SEGMENT", segmentName.toRawUTF8(), 1);
}

// Removes the segment by name even when the relay, not a TestSegment, created it.
RelayChannels::~RelayChannels()
{
    bip::shared_memory_object::remove (segmentName.toRawUTF8());
}

TestSegment::TestSegment (const juce::String& segmentName, std::size_t size)
    : name (segmentName),
      object (bip::open_or_create, segmentName.toRawUTF8(), bip::read_write)
{
    // open_or_create may find an existing object, so truncate sets the size either way before the
    // mapping takes the whole object.
    object.truncate ((bip::offset_t) size);
    region = bip::mapped_region (object, bip::read_write);
}

TestSegment::~TestSegment()
{
    bip::shared_memory_object::remove (name.toRawUTF8());
}

std::int64_t TestSegment::currentSize (const juce::String& name)
{
    struct stat info {};
    auto path = "/dev/shm/" + name;
    // Reads the object's size from its /dev/shm entry; -1 means stat failed, which exists() treats
    // as absent.
    return ::stat (path.toRawUTF8(), &info) == 0 ? (std::int64_t) info.st_size : -1;
}

bool TestSegment::exists (const juce::String& name)
{
    return currentSize (name) >= 0;
}

TestPipeServer::TestPipeServer (const juce::String& pipePath)
    : juce::InterprocessConnection (false, 0xf2b49e2c)
{
    // mustNotExist is true and the timeout is -1; the result of createPipe is not checked.
    createPipe (pipePath, -1, true);
}

TestPipeServer::~TestPipeServer()
{
    // Notify::no, so connectionLost is not called during destruction.
    disconnect (-1, Notify::no);
}

bool TestPipeServer::sendText (const juce::String& text)
{
    // Sends the UTF-8 bytes without a terminating zero.
    return sendMessage (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

bool TestPipeServer::waitFor (const juce::String& prefix, int timeoutMs)
{
    // Polls a fresh copy of the received texts on each check, matching by prefix.
    return runUntil ([&]
                     {
                         for (auto& text : received())
                             if (text.startsWith (prefix))
                                 return true;
                         return false;
                     },
                     timeoutMs);
}

juce::StringArray TestPipeServer::received() const
{
    // Returns a copy under the lock, because messageReceived runs on the connection's own thread
    // (callbacks not on the message thread).
    std::lock_guard<std::mutex> guard (lock);
    return messages;
}

void TestPipeServer::clear()
{
    std::lock_guard<std::mutex> guard (lock);
    messages.clear();
}

void TestPipeServer::messageReceived (const juce::MemoryBlock& message)
{
    std::lock_guard<std::mutex> guard (lock);
    messages.add (message.toString());
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TestPlayHead::getPosition() const
{
    // No position yields an empty optional, which the transport tests expect the relay to read as
    // stopped.
    if (! givesPosition)
        return {};

    PositionInfo info;
    info.setIsPlaying (playing);
    return info;
}

juce::StringArray relayLogLines (const SonvellaRelayAudioProcessor& processor)
{
    juce::StringArray lines;
    processor.getLogFile().readLines (lines);

    // The header ends with JUCE's "Log started: " line.
    int start = 0;

    // The last "Log started: " line wins; with none, start stays 0 and every line is kept.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith ("Log started: "))
            start = i + 1;

    lines.removeRange (0, start);
    lines.removeEmptyStrings();
    return lines;
}

juce::StringArray linesStartingWith (const juce::StringArray& lines, const juce::String& prefix)
{
    juce::StringArray found;

    for (auto& line : lines)
        if (line.startsWith (prefix))
            found.add (line);

    return found;
}

juce::AudioBuffer<float> rampBlock (int channels, int samples, int first)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, (float) (c * 100000 + first + i));

    return buffer;
}

ConnectedRelay::ConnectedRelay (bool listenRequested)
{
    // The flags are set before the processor exists, so its first look at the segment already sees
    // the client online.
    segment.block().peerOnline = 1;
    segment.block().listenRequested = listenRequested ? 1 : 0;

    processor = std::make_unique<SonvellaRelayAudioProcessor>();
    processor->prepareToPlay (48000.0, 512);
    processor->setPlayHead (&playHead);
    editor.reset (processor->createEditor());

    // The 48000 and 512 echo the prepareToPlay call above; clearing afterwards leaves only
    // messages from the test itself.
    EXPECT_TRUE (server.waitFor ("relay_connected~1~48000~512"));
    EXPECT_TRUE (runUntil ([this] { return processor->isConnectDone(); }));
    server.clear();
}

ConnectedRelay::~ConnectedRelay()
{
    // The editor goes first, while the processor it shows still exists.
    editor.reset();
    processor.reset();
}

void ConnectedRelay::process (juce::AudioBuffer<float>& buffer, bool playing)
{
    juce::MidiBuffer midi;
    playHead.playing = playing;
    processor->processBlock (buffer, midi);
}
} // namespace sv::test
