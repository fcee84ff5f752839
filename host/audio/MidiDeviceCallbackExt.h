#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace sv
{
class AudioManager;

/** Hands the messages of every enabled MIDI input to the audio manager's
    collector, once the audio device has started. */
class MidiDeviceCallbackExt final : public juce::MidiInputCallback
{
public:
    explicit MidiDeviceCallbackExt (AudioManager& owner) : manager (owner) {}

    /** Runs on the MIDI input thread. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

private:
    AudioManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDeviceCallbackExt)
};
} // namespace sv
