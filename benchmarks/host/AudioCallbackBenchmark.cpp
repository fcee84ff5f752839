// The host's audio callback for one 512-sample stereo block with the stand-in
// plug-in loaded, beside JUCE's own player driving a graph with the same
// plug-in and the same input and output nodes. Both are driven through a
// device of our own (tests/host/audio) under a device manager each, so both
// figures include the manager's dispatch but no device timing.
#include "benchmarks/support/PairedRows.h"
#include "host/audio/AudioManager.h"
#include "tests/host/audio/TestAudioDevice.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr int blockSize = 512;

/** A scratch install folder holding a copy of the stand-in, as the host finds it. */
struct StandInInstall
{
    StandInInstall()
    {
        root.createDirectory();
        juce::File (SV_STANDIN_VST3_PATH).copyDirectoryTo (bundle);

        auto registry = root.getChildFile ("registry");
        registry.replaceWithText ("HKEY_LOCAL_MACHINE\\SOFTWARE\\SONVELLA\\InstallPath="
                                  + bundle.getParentDirectory().getFullPathName() + "\n");
        ::setenv ("SONVELLA_REGISTRY_FILE", registry.getFullPathName().toRawUTF8(), 1);
        ::setenv ("SONVELLA_HOST_PIPE", root.getChildFile ("pipe").getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("SONVELLA_STANDIN_DIR");
    }

    ~StandInInstall() { root.deleteRecursively(); }

    juce::File root = juce::File::createTempFile ("svbench");
    juce::File bundle = root.getChildFile ("install").getChildFile ("SonvellaLib.vst3");
};

void waitUntil (const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && ! done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

/** The host's audio manager with the stand-in loaded. */
struct LoadedHost
{
    explicit LoadedHost (const juce::File& bundle)
    {
        audio.deviceManager.addAudioDeviceType (std::make_unique<sv::test::TestAudioDeviceType>());
        audio.deviceManager.initialise (2, 2, nullptr, true);
        audio.initialiseAudio();
        audio.loadPluginFromPath (bundle.getFullPathName());
        waitUntil ([this] { return audio.isGraphPrepared(); });
        device = dynamic_cast<sv::test::TestAudioDevice*> (audio.deviceManager.getCurrentAudioDevice());
    }

    ~LoadedHost() { audio.unloadPlugin(); }

    sv::AudioManager audio;
    sv::test::TestAudioDevice* device = nullptr;
};

/** JUCE's player with a graph of the same shape: audio and MIDI input and
    output nodes, the plug-in between them, the same connections. */
struct JucePlayer
{
    explicit JucePlayer (const juce::File& bundle)
    {
        formats.addFormat (new juce::VST3PluginFormat());
        juce::KnownPluginList known;
        juce::OwnedArray<juce::PluginDescription> found;
        known.scanAndAddFile (bundle.getFullPathName(), true, found, *formats.getFormats()[0]);

        juce::String error;
        auto instance = found.isEmpty() ? nullptr : formats.createPluginInstance (*found[0], 48000.0, blockSize, error);

        if (instance == nullptr)
            return;

        using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
        using Connection = juce::AudioProcessorGraph::Connection;
        auto audioIn = graph.addNode (std::make_unique<IO> (IO::audioInputNode));
        auto audioOut = graph.addNode (std::make_unique<IO> (IO::audioOutputNode));
        auto midiIn = graph.addNode (std::make_unique<IO> (IO::midiInputNode));
        graph.addNode (std::make_unique<IO> (IO::midiOutputNode));
        auto plugin = graph.addNode (std::move (instance));
        plugin->getProcessor()->enableAllBuses();

        const auto midi = juce::AudioProcessorGraph::midiChannelIndex;
        graph.addConnection (Connection { { midiIn->nodeID, midi }, { plugin->nodeID, midi } });

        for (int channel = 0; channel < 2; ++channel)
        {
            graph.addConnection (Connection { { audioIn->nodeID, channel }, { plugin->nodeID, channel } });
            graph.addConnection (Connection { { plugin->nodeID, channel }, { audioOut->nodeID, channel } });
        }

        devices.addAudioDeviceType (std::make_unique<sv::test::TestAudioDeviceType>());
        devices.initialise (2, 2, nullptr, true);
        player.setProcessor (&graph);
        devices.addAudioCallback (&player);
        device = dynamic_cast<sv::test::TestAudioDevice*> (devices.getCurrentAudioDevice());
        loaded = true;
    }

    ~JucePlayer()
    {
        devices.removeAudioCallback (&player);
        player.setProcessor (nullptr);
        devices.closeAudioDevice();
        graph.clear();
    }

    juce::AudioPluginFormatManager formats;
    juce::AudioProcessorGraph graph;
    juce::AudioProcessorPlayer player;
    juce::AudioDeviceManager devices;
    sv::test::TestAudioDevice* device = nullptr;
    bool loaded = false;
};

/** Both sides, made once by the first benchmark that runs and deleted at the
    end of the run, while JUCE is initialised. */
struct Sides
{
    StandInInstall install;
    LoadedHost host { install.bundle };
    JucePlayer player { install.bundle };
};

std::unique_ptr<Sides> sides;

Sides& getSides()
{
    if (sides == nullptr)
        sides = std::make_unique<Sides>();

    return *sides;
}

juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> input (2, blockSize);
    juce::Random random (1);

    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < blockSize; ++s)
            input.setSample (c, s, random.nextFloat() * 2.0f - 1.0f);

    return input;
}

void renderBlocks (benchmark::State& state, sv::test::TestAudioDevice* device, bool ready)
{
    if (device == nullptr || ! ready)
    {
        state.SkipWithError ("the stand-in did not load");
        return;
    }

    const auto input = makeInput();
    juce::AudioBuffer<float> output (2, blockSize);

    for (auto _ : state)
    {
        device->renderBlock (input, output);
        benchmark::DoNotOptimize (output.getWritePointer (0));
        benchmark::ClobberMemory();
    }
}

void hostCallbackWithStandIn (benchmark::State& state)
{
    auto& host = getSides().host;
    renderBlocks (state, host.device, host.audio.isGraphPrepared());
}

void jucePlayerWithStandIn (benchmark::State& state)
{
    auto& player = getSides().player;
    renderBlocks (state, player.device, player.loaded);
}
} // namespace

BENCHMARK (hostCallbackWithStandIn)->Unit (benchmark::kNanosecond);
BENCHMARK (jucePlayerWithStandIn)->Unit (benchmark::kNanosecond);

namespace
{
const bool registered = sv::bench::addPairedRow ({ "Host audio callback", "hostCallbackWithStandIn",
                                                   "JUCE player, same graph", "jucePlayerWithStandIn", "<= 1.1x" })
                        && sv::bench::atEndOfRun ([] { sides.reset(); });
} // namespace
