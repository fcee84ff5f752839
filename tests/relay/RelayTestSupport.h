#pragma once

#include "relay/connection/RelayMemoryBlock.h"
#include "relay/connection/SvProcessConnection.h"
#include "relay/processor/SonvellaRelayAudioProcessor.h"
#include "tests/support/TestEnvironment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <mutex>

namespace sv::test
{
/** Points the relay at a pipe and a segment of this test only (set before any
    relay thread runs). */
struct RelayChannels
{
    RelayChannels();
    ~RelayChannels();

    juce::String pipePath;
    juce::String segmentName;
};

/** The collaboration client's side of the segment: opens or creates it with
    the record's size and removes it when done. */
class TestSegment final
{
public:
    explicit TestSegment (const juce::String& name, std::size_t size = sizeof (RelayMemoryBlock));
    ~TestSegment();

    RelayMemoryBlock& block() { return *static_cast<RelayMemoryBlock*> (region.get_address()); }
    std::size_t mappedSize() const { return region.get_size(); }
    unsigned char* bytes() { return static_cast<unsigned char*> (region.get_address()); }

    /** The size of the segment object as it is now. */
    static std::int64_t currentSize (const juce::String& name);
    static bool exists (const juce::String& name);

private:
    juce::String name;
    boost::interprocess::shared_memory_object object;
    boost::interprocess::mapped_region region;
};

/** The collaboration client's side of the pipe: creates it and records the
    texts it receives on its own thread. */
class TestPipeServer final : public juce::InterprocessConnection
{
public:
    explicit TestPipeServer (const juce::String& pipePath);
    ~TestPipeServer() override;

    bool sendText (const juce::String& text);
    bool waitFor (const juce::String& prefix, int timeoutMs = ownWorkMs());
    juce::StringArray received() const;
    void clear();

    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock& message) override;

private:
    mutable std::mutex lock;
    juce::StringArray messages;
};

/** A play head whose transport the test sets; it can also give no position. */
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    bool playing = false;
    bool givesPosition = true;
};

/** The lines that the relay logged after the log file's header. */
juce::StringArray relayLogLines (const SonvellaRelayAudioProcessor& processor);

/** Logged lines that start with prefix. */
juce::StringArray linesStartingWith (const juce::StringArray& lines, const juce::String& prefix);

/** A stereo block whose channel c holds c * 100000 + first + i at sample i. */
juce::AudioBuffer<float> rampBlock (int channels, int samples, int first = 0);

/** A relay with its editor open, connected over a real pipe to a test
    server, with the collaboration client online in a real segment. */
class ConnectedRelay
{
public:
    explicit ConnectedRelay (bool listenRequested = false);
    ~ConnectedRelay();

    /** Runs one block with the given transport. */
    void process (juce::AudioBuffer<float>& buffer, bool playing);

    RelayChannels channels;
    TestSegment segment { channels.segmentName };
    TestPipeServer server { channels.pipePath };
    TestPlayHead playHead;
    std::unique_ptr<SonvellaRelayAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace sv::test
