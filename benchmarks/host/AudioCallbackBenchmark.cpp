// The host's audio callback for one 512-sample stereo block with the stand-in
// plug-in loaded, against a baseline that only copies the same buffers. The
// blocks are driven through a device of our own (tests/host/audio), so the
// figures include the device manager's dispatch but no device timing.
#include "host/audio/AudioManager.h"
#include "tests/host/audio/TestAudioDevice.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace
{
constexpr int blockSize = 512;

/** An audio manager with the stand-in loaded from a scratch install folder. */
struct LoadedHost
{
    LoadedHost()
    {
        auto root = juce::File::createTempFile ("svbench");
        root.createDirectory();
        auto install = root.getChildFile ("install");
        juce::File (SV_STANDIN_VST3_PATH).copyDirectoryTo (install.getChildFile ("SonvellaLib.vst3"));

        auto registry = root.getChildFile ("registry");
        registry.replaceWithText ("HKEY_LOCAL_MACHINE\\SOFTWARE\\SONVELLA\\InstallPath=" + install.getFullPathName() + "\n");
        ::setenv ("SONVELLA_REGISTRY_FILE", registry.getFullPathName().toRawUTF8(), 1);
        ::setenv ("SONVELLA_HOST_PIPE", root.getChildFile ("pipe").getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("SONVELLA_STANDIN_DIR");

        audio.deviceManager.addAudioDeviceType (std::make_unique<sv::test::TestAudioDeviceType>());
        audio.deviceManager.initialise (2, 2, nullptr, true);
        audio.initialiseAudio();
        audio.loadPluginFromPath (install.getChildFile ("SonvellaLib.vst3").getFullPathName());

        for (int i = 0; i < 2000 && ! audio.isGraphPrepared(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        device = dynamic_cast<sv::test::TestAudioDevice*> (audio.deviceManager.getCurrentAudioDevice());
        folder = root;
    }

    ~LoadedHost()
    {
        audio.unloadPlugin();
        folder.deleteRecursively();
    }

    sv::AudioManager audio;
    sv::test::TestAudioDevice* device = nullptr;
    juce::File folder;
};

juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> input (2, blockSize);
    juce::Random random (1);

    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < blockSize; ++s)
            input.setSample (c, s, random.nextFloat() * 2.0f - 1.0f);

    return input;
}

void copyBaseline (benchmark::State& state)
{
    auto input = makeInput();
    juce::AudioBuffer<float> output (2, blockSize);

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            std::memcpy (output.getWritePointer (c), input.getReadPointer (c), blockSize * sizeof (float));

        benchmark::DoNotOptimize (output.getWritePointer (0));
        benchmark::ClobberMemory();
    }
}

// Made and deleted by main, while JUCE is initialised.
std::unique_ptr<LoadedHost> loaded;

void callbackWithStandIn (benchmark::State& state)
{
    if (loaded == nullptr)
        loaded = std::make_unique<LoadedHost>();

    auto& host = *loaded;

    if (host.device == nullptr || ! host.audio.isGraphPrepared())
    {
        state.SkipWithError ("the stand-in did not load");
        return;
    }

    auto input = makeInput();
    juce::AudioBuffer<float> output (2, blockSize);

    for (auto _ : state)
    {
        host.device->renderBlock (input, output);
        benchmark::DoNotOptimize (output.getWritePointer (0));
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (copyBaseline)->Unit (benchmark::kNanosecond);
BENCHMARK (callbackWithStandIn)->Unit (benchmark::kNanosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    loaded.reset();
    return 0;
}
