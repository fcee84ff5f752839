#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <mutex>
#include <vector>

namespace sv
{
class AudioManager;

/** The audio callback of the host: copies the input into the device's output
    buffers, silences it while input is disabled, measures the input level and
    runs the processor graph in place. */
class AudioDeviceCallbackExt final : public juce::AudioIODeviceCallback
{
public:
    AudioDeviceCallbackExt();
    ~AudioDeviceCallbackExt() override;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override {}
    void audioDeviceError (const juce::String&) override {}

    /** The owning manager; set by initialiseAudio. Blocks pass untouched
        while it is null. */
    AudioManager* manager = nullptr;

private:
    // Channel pointers of one block, sized at every device start so that a
    // block never allocates.
    std::vector<float*> channels;

    // Room for inputs beyond the output count: the plug-in still receives
    // them, although no output carries them.
    juce::AudioBuffer<float> spareInputs;

    std::once_flag monitorOnce;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceCallbackExt)
};
} // namespace sv
