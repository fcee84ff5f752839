#include "tests/host/audio/AudioTestSupport.h"

#include "host/app/HostServices.h"
#include "platform/Platform.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/ProcessWide.h"

#include <thread>

namespace sv::test
{
const char* const jackDeviceSetup = "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" "
                                    "audioInputDeviceName=\"system\" audioDeviceRate=\"48000\" audioDeviceBufferSize=\"512\"/>";

juce::File installBundle (const juce::File& bundle, const juce::String& bundleName, const juce::String& marker)
{
    auto folder = juce::File (getInstallFolder());
    folder.createDirectory();

    // The copy and its marker are prepared in a scratch folder, so the source bundle is never
    // modified; only then does replaceBundle put the result at the target.
    auto scratch = makeTempFolder ("bundle").getChildFile (bundle.getFileName());
    bundle.copyDirectoryTo (scratch);
    scratch.getChildFile ("Contents/Resources/marker.txt").create();
    scratch.getChildFile ("Contents/Resources/marker.txt").replaceWithText (marker);

    auto target = folder.getChildFile (bundleName);
    platform::replaceBundle (scratch.getFullPathName().toStdString(), target.getFullPathName().toStdString());
    return target;
}

juce::String bundleMarker (const juce::String& bundleName)
{
    return juce::File (getInstallFolder()).getChildFile (bundleName).getChildFile ("Contents/Resources/marker.txt").loadFileAsString();
}

// The thread is joined before returning, so work may capture locals by reference; it runs on a
// thread other than the test's own.
void runOnAudioThread (std::function<void()> work)
{
    std::thread thread (std::move (work));
    thread.join();
}

// For example, channel 0 at sample 0 gives (0 + 1) / 128 = 0.0078125, and channel 1 at sample 0
// gives -(13 + 1) / 128 = -0.109375.
float testSample (int channel, int64_t sample)
{
    // Distinct per channel, never zero, exactly representable after halving.
    return (float) (((sample * 7 + channel * 13) % 64) + 1) / 128.0f * (channel == 0 ? 1.0f : -1.0f);
}

// Sample s of the buffer gets signal position position + s, so consecutive calls with an advancing
// position continue one signal.
void fillTestSignal (juce::AudioBuffer<float>& buffer, int64_t position)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int s = 0; s < buffer.getNumSamples(); ++s)
            buffer.setSample (c, s, testSample (c, position + s));
}

void AudioHostFixture::useNewInstallFolder()
{
    installFolder = makeTempFolder ("install");
    // The whole registry file is overwritten with this single key line, dropping anything a
    // previous call wrote.
    registryFile().replaceWithText (juce::String (platform::installPathKey) + "=" + installFolder.getFullPathName() + "\n");
}

void AudioHostFixture::SetUp()
{
    // The install folder and the pipe environment variable are set before initialiseServices, so
    // anything it reads from them at start sees this test's values.
    useNewInstallFolder();

    pipePath = makeTempFolder ("pipe").getChildFile ("svStandalone").getFullPathName();
    ::setenv ("SONVELLA_HOST_PIPE", pipePath.toRawUTF8(), 1);

    initialiseServices();
    bus = std::make_unique<BusRecorder>();
    view = std::make_unique<MainView>();
}

void AudioHostFixture::TearDown()
{
    bus.reset();
    releaseServices();
    view.reset();
    settingsStore().closeFiles();
    // The registry file and the environment variable are removed, so the next test starts from
    // neither.
    registryFile().deleteFile();
    ::unsetenv ("SONVELLA_HOST_PIPE");
}

AudioManager& AudioHostFixture::audio()
{
    return *ProcessWide<AudioManager>::get();
}

TestAudioDevice* AudioHostFixture::startTestDevice (int numInputs, int numOutputs, bool failsToOpen)
{
    audio().deviceManager.addAudioDeviceType (std::make_unique<TestAudioDeviceType> (numInputs, numOutputs, failsToOpen));
    audio().initialiseAudio();
    // Null when there is no current device or it is not a TestAudioDevice, for example when the
    // test type was created with failsToOpen.
    return dynamic_cast<TestAudioDevice*> (audio().deviceManager.getCurrentAudioDevice());
}

void AudioHostFixture::installStandIn (const juce::String& bundleName, const juce::String& marker)
{
    installBundle (juce::File (paths::standInBundle()), bundleName, marker);
}

bool AudioHostFixture::waitForPlugin (int timeoutMs)
{
    return runUntil ([this] { return audio().isGraphPrepared(); }, timeoutMs);
}

::testing::AssertionResult AudioHostFixture::waitForPlugin (const Lifeline& dependsOn)
{
    // Loading is this process's own work, however long the server runs.
    return runUntil ([this] { return audio().isGraphPrepared(); }, dependsOn, ownWorkMs());
}

bool AudioHostFixture::waitForPluginOutput (TestAudioDevice& device, int blockSize, int timeoutMs)
{
    // Each check renders one more block, advancing renderedSamples; an output with no channels
    // counts as silence.
    return runUntil ([&]
    {
        const auto output = renderBlocks (device, 1, blockSize);
        return output.getNumChannels() > 0 && output.getMagnitude (0, 0, output.getNumSamples()) > 0.0f;
    }, timeoutMs);
}

juce::AudioBuffer<float> AudioHostFixture::renderBlocks (TestAudioDevice& device, int count, int blockSize)
{
    return renderBlocksAfter ({}, device, count, blockSize);
}

juce::AudioBuffer<float> AudioHostFixture::renderBlocksAfter (const std::vector<juce::MidiMessage>& arriving, TestAudioDevice& device,
                                                              int count, int blockSize)
{
    // Input always has two channels; a device with more active inputs reads silence on the rest.
    juce::AudioBuffer<float> input (2, blockSize), output;

    runOnAudioThread ([&]
    {
        for (const auto& message : arriving)
            audio().getMidiCallback().handleIncomingMidiMessage (nullptr, message.withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));

        for (int i = 0; i < count; ++i)
        {
            fillTestSignal (input, renderedSamples);
            device.renderBlock (input, output);
            // Advances by blockSize even when the device clamps a block to fewer samples.
            renderedSamples += blockSize;
        }
    });

    // Each renderBlock resizes and overwrites output, so only the last block survives; with count
    // 0 the buffer stays empty.
    return output;
}
} // namespace sv::test
