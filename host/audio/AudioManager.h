#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace sv
{
/** The host's audio engine: the audio and MIDI devices and the processor
    graph that hosts the collaboration-client plug-in. */
class AudioManager final : public juce::AsyncUpdater
{
public:
    AudioManager();
    ~AudioManager() override;

    /** Deletes the plug-in's editor, says "disconnect" to the plug-in, renews
        the pipe and removes the audio callback. */
    void unloadPlugin();

    bool isRecording() const noexcept { return recordingInProgress; }
    void setRecording (bool recording) noexcept { recordingInProgress = recording; }

    void handleAsyncUpdate() override;

    juce::AudioDeviceManager deviceManager;

private:
    bool recordingInProgress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioManager)
};
} // namespace sv
