// processBlock of a streaming relay against a plain copy of the same samples.
// The relay runs for real: a pipe server, a segment and its connection threads.
#include "relay/connection/RelayMemoryBlock.h"
#include "relay/connection/SvProcessConnection.h"
#include "relay/processor/SonvellaRelayAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
namespace bip = boost::interprocess;
constexpr int blockSize = 512;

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

void BM_MemcpyBaseline (benchmark::State& state)
{
    auto source = noiseBlock();
    std::vector<float> left (48000), right (48000);
    int position = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();

        if (position + blockSize > 48000)
            position = 0;
        std::memcpy (left.data() + position, source.getReadPointer (0), blockSize * sizeof (float));
        std::memcpy (right.data() + position, source.getReadPointer (1), blockSize * sizeof (float));
        position += blockSize;
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK (BM_MemcpyBaseline)->UseManualTime();

void BM_ProcessBlockStreaming (benchmark::State& state)
{
    auto root = juce::File::createTempFile ("relay-bench");
    root.createDirectory();
    ::setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", root.getFullPathName().toRawUTF8(), 1);
    ::setenv ("SONVELLA_OPEN_LOG", root.getChildFile ("opened").getFullPathName().toRawUTF8(), 1);
    const auto pipe = root.getChildFile ("pipe").getFullPathName();
    const auto segmentName = "sv-relay-bench-" + juce::String ((int) ::getpid());
    ::setenv ("SONVELLA_RELAY_PIPE", pipe.toRawUTF8(), 1);
    ::setenv ("SONVELLA_RELAY_SEGMENT", segmentName.toRawUTF8(), 1);

    {
        bip::shared_memory_object object (bip::open_or_create, segmentName.toRawUTF8(), bip::read_write);
        object.truncate (sizeof (sv::RelayMemoryBlock));
        bip::mapped_region region (object, bip::read_write);
        auto& block = *static_cast<sv::RelayMemoryBlock*> (region.get_address());
        block.peerOnline = 1;
        block.listenRequested = 1;

        Server server;
        server.createPipe (pipe, -1, true);

        PlayingHead playHead;
        auto processor = std::make_unique<sv::SonvellaRelayAudioProcessor>();
        processor->prepareToPlay (48000.0, blockSize);
        processor->setPlayHead (&playHead);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());

        for (int i = 0; i < 500 && ! processor->isConnectDone(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        auto buffer = noiseBlock();
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi); // sends "play": streaming from here

        if (processor->getState() != sv::RelayState::Streaming)
            state.SkipWithError ("the relay did not reach the state Streaming");

        const auto source = noiseBlock();

        // Each block gets fresh samples, as from a DAW; only processBlock is timed.
        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            const auto start = std::chrono::steady_clock::now();
            processor->processBlock (buffer, midi);
            benchmark::ClobberMemory();
            state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }

        editor.reset();
        processor.reset();
    }

    bip::shared_memory_object::remove (segmentName.toRawUTF8());
    root.deleteRecursively();
}
BENCHMARK (BM_ProcessBlockStreaming)->UseManualTime();
} // namespace
