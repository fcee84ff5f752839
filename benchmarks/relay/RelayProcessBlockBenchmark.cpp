// processBlock of a streaming relay beside the least work such a block needs:
// both channels copied into the segment's arrays and the block cleared. The
// relay runs for real: a pipe server, a segment and its connection threads.
#include "benchmarks/support/PairedRows.h"
#include "relay/connection/RelayMemoryBlock.h"
#include "relay/processor/SonvellaRelayAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace
{
namespace bip = boost::interprocess;
constexpr int blockSize = 512;

// Blocks per timed stretch: enough that reading the clock is lost in the
// stretch, few enough that the blocks stay in cache.
constexpr int blocksPerStretch = 64;

class Server final : public juce::InterprocessConnection
{
public:
    Server() : juce::InterprocessConnection (false, 0xf2b49e2c) {}
    ~Server() override { disconnect (-1, Notify::no); }
    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock&) override {}
};

class PlayingHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        return info;
    }
};

juce::AudioBuffer<float> noiseBlock()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

/** A relay streaming into a segment of its own, made once by the first
    benchmark that runs and deleted at the end of the run. */
struct StreamingRelay
{
    StreamingRelay()
    {
        root.createDirectory();
        ::setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", root.getFullPathName().toRawUTF8(), 1);
        ::setenv ("SONVELLA_OPEN_LOG", root.getChildFile ("opened").getFullPathName().toRawUTF8(), 1);
        ::setenv ("SONVELLA_RELAY_PIPE", pipe.toRawUTF8(), 1);
        ::setenv ("SONVELLA_RELAY_SEGMENT", segmentName.toRawUTF8(), 1);

        block.peerOnline = 1;
        block.listenRequested = 1;
        server.createPipe (pipe, -1, true);

        // Made once the environment names its pipe and segment.
        processor = std::make_unique<sv::SonvellaRelayAudioProcessor>();
        processor->prepareToPlay (48000.0, blockSize);
        processor->setPlayHead (&playHead);
        editor.reset (processor->createEditor());

        for (int i = 0; i < 500 && ! processor->isConnectDone(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        auto first = noiseBlock();
        juce::MidiBuffer midi;
        processor->processBlock (first, midi); // sends "play": streaming from here
    }

    ~StreamingRelay()
    {
        editor.reset();
        processor.reset();
        bip::shared_memory_object::remove (segmentName.toRawUTF8());
        root.deleteRecursively();
    }

    static bip::shared_memory_object makeSegment (const juce::String& name)
    {
        bip::shared_memory_object object (bip::open_or_create, name.toRawUTF8(), bip::read_write);
        object.truncate (sizeof (sv::RelayMemoryBlock));
        return object;
    }

    juce::File root = juce::File::createTempFile ("relay-bench");
    juce::String pipe = root.getChildFile ("pipe").getFullPathName();
    juce::String segmentName = "sv-relay-bench-" + juce::String ((int) ::getpid());
    bip::shared_memory_object object = makeSegment (segmentName);
    bip::mapped_region region { object, bip::read_write };
    sv::RelayMemoryBlock& block = *static_cast<sv::RelayMemoryBlock*> (region.get_address());
    Server server;
    PlayingHead playHead;
    std::unique_ptr<sv::SonvellaRelayAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

std::unique_ptr<StreamingRelay> relay;

StreamingRelay& getRelay()
{
    if (relay == nullptr)
        relay = std::make_unique<StreamingRelay>();

    return *relay;
}

/** Gives every block fresh samples, as from a DAW, then times only the
    blocks themselves, a stretch at a time. An iteration is one stretch; the
    time of one block is the counter "figure_ns". */
template <typename ProcessOneBlock>
void timeBlocks (benchmark::State& state, ProcessOneBlock&& process)
{
    const auto source = noiseBlock();
    std::vector<juce::AudioBuffer<float>> blocks ((size_t) blocksPerStretch, juce::AudioBuffer<float> (2, blockSize));

    double seconds = 0.0;
    std::int64_t stretches = 0;

    for (auto _ : state)
    {
        for (auto& block : blocks)
            block.makeCopyOf (source, true);

        const auto start = std::chrono::steady_clock::now();

        for (auto& block : blocks)
            process (block);

        benchmark::ClobberMemory();
        const auto stretch = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (stretch);
        seconds += stretch;
        ++stretches;
    }

    if (stretches > 0)
        state.counters["figure_ns"] = seconds * 1e9 / (double) (stretches * blocksPerStretch);
}

void processBlockStreaming (benchmark::State& state)
{
    auto& streaming = getRelay();

    if (streaming.processor->getState() != sv::RelayState::Streaming)
    {
        state.SkipWithError ("the relay did not reach the state Streaming");
        return;
    }

    juce::MidiBuffer midi;
    timeBlocks (state, [&] (juce::AudioBuffer<float>& block) { streaming.processor->processBlock (block, midi); });
}

/** The least a block can cost: both channels copied into the segment and
    the block cleared, and, when readClock is set, the one clock read that
    stamps every block (the editor's "in sync" light reads it). Where the
    clock is slow to read (a virtual machine's clock source), that read is a
    large part of the floor. */
template <bool readClock>
void copyAndClearFloor (benchmark::State& state)
{
    auto& segment = getRelay().block;
    int position = 0;
    std::atomic<double> stamp { 0.0 };

    timeBlocks (state, [&] (juce::AudioBuffer<float>& block)
    {
        if (position + blockSize > sv::RelayMemoryBlock::capacity)
            position = 0;

        std::copy_n (block.getReadPointer (0), blockSize, segment.left + position);
        std::copy_n (block.getReadPointer (1), blockSize, segment.right + position);
        position += blockSize;
        block.clear();

        if constexpr (readClock)
            stamp.store (juce::Time::getMillisecondCounterHiRes(), std::memory_order_relaxed);
    });
}

void copyAndClearFloor (benchmark::State& state) { copyAndClearFloor<false> (state); }
void copyClearAndClockFloor (benchmark::State& state) { copyAndClearFloor<true> (state); }
} // namespace

BENCHMARK (processBlockStreaming)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (copyAndClearFloor)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (copyClearAndClockFloor)->UseManualTime()->Unit (benchmark::kMicrosecond);

namespace
{
const bool registered = sv::bench::addPairedRow ({ "Relay processBlock", "processBlockStreaming",
                                                   "copy both channels, clear", "copyAndClearFloor", "<= 1.5x" })
                        && sv::bench::addPairedRow ({ "Relay processBlock", "processBlockStreaming",
                                                      "copy, clear, one clock read", "copyClearAndClockFloor", "<= 1.5x" })
                        && sv::bench::atEndOfRun ([] { relay.reset(); });
} // namespace
