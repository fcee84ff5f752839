#pragma once

#include "host/audio/AudioManager.h"
#include "host/views/MainView.h"
#include "tests/host/audio/TestAudioDevice.h"
#include "tests/host/support/BusRecorder.h"
#include "tests/support/ProgramWait.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace sv::test
{
/** Audio settings that choose the JACK device of the process's server at
    48000 Hz with blocks of 512 samples. */
extern const char* const jackDeviceSetup;

/** Copies a plug-in bundle into the install folder under the given bundle
    name, with its library renamed to match; a marker file inside tells the
    copies apart. */
juce::File installBundle (const juce::File& bundle, const juce::String& bundleName, const juce::String& marker);

/** The marker of the bundle in the install folder ("" when there is none). */
juce::String bundleMarker (const juce::String& bundleName);

/** Runs the function on a thread of its own (a stand-in audio thread) and
    waits for it. */
void runOnAudioThread (std::function<void()> work);

/** A test signal whose samples a test can predict: channel c, sample s. */
float testSample (int channel, int64_t sample);

/** Fills a buffer with testSample, starting at the given position. */
void fillTestSignal (juce::AudioBuffer<float>& buffer, int64_t position);

/** The host's services and main view around an audio manager with a test
    audio device, and an install folder of the test's own. */
class AudioHostFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    AudioManager& audio();

    /** Adds the test device type and runs initialiseAudio. */
    TestAudioDevice* startTestDevice (int numInputs = 2, int numOutputs = 2, bool failsToOpen = false);

    /** Points the install folder at a fresh folder of its own. */
    void useNewInstallFolder();

    /** Installs the stand-in as "SonvellaLib.vst3". */
    void installStandIn (const juce::String& bundleName = "SonvellaLib.vst3", const juce::String& marker = "installed");

    /** Waits until a plug-in instance is in the graph and wired. */
    bool waitForPlugin (int timeoutMs = ownWorkMs());

    /** ...within the same bound, failing at once when a program it depends
        on (a device's server) has ended. */
    ::testing::AssertionResult waitForPlugin (const Lifeline& dependsOn);

    /** Renders blocks until one comes out of the plug-in with sound: the
        plug-in's first blocks after the load may still be silent while its
        activation reaches it. False when none does in time. */
    bool waitForPluginOutput (TestAudioDevice& device, int blockSize = 512, int timeoutMs = ownWorkMs());

    /** Renders blocks of the test signal on a stand-in audio thread; returns
        the output of the last block. */
    juce::AudioBuffer<float> renderBlocks (TestAudioDevice& device, int count, int blockSize = 512);

    /** The same, with MIDI that arrives on that thread just before the first
        block: JUCE's MIDI collector drops what arrived more than 32 blocks'
        time before the block that takes it, and a thread that is slow to
        start would leave MIDI sent before it that old. */
    juce::AudioBuffer<float> renderBlocksAfter (const std::vector<juce::MidiMessage>& arriving, TestAudioDevice& device, int count,
                                                int blockSize = 512);

    juce::File installFolder;
    juce::String pipePath;
    std::unique_ptr<BusRecorder> bus;
    std::unique_ptr<MainView> view; // dispatches the load steps, holds the editor
    int64_t renderedSamples = 0;
};
} // namespace sv::test
