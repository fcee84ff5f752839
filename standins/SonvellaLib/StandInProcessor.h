#pragma once

#include "standins/client/ControlFolder.h"
#include "standins/client/HostLink.h"
#include "standins/client/RelayLink.h"
#include "standins/SonvellaLib/CommandLoop.h"
#include "standins/SonvellaLib/MidiJournal.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace sv::standin
{
/** The stand-in collaboration client: a plug-in that honours what the host
    and the relay expect of the real one.

    Audio: every sample of every channel is multiplied by -0.5 (exact in
    floating point), so a test can tell that the audio went through it. */
class StandInProcessor final : public juce::AudioProcessor, private juce::Timer
{
public:
    StandInProcessor();
    ~StandInProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "SonvellaLib"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    /** A host calls this while it sets the plug-in up for processing. */
    void setNonRealtime (bool isNonRealtime) noexcept override;

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    void timerCallback() override;

    std::unique_ptr<ControlFolder> control;
    // Opened once a host has set the instance up for processing: a host that
    // scans the library creates an instance only to describe it, and that one
    // must not take the pipe.
    std::unique_ptr<HostLink> hostLink;
    std::unique_ptr<RelayLink> relayLink;
    std::unique_ptr<MidiJournal> midiJournal;
    std::unique_ptr<CommandLoop> commandLoop;
    std::atomic<bool> setUpForProcessing { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandInProcessor)
};
} // namespace sv::standin
