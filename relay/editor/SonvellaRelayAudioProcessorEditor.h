#pragma once

#include "relay/editor/StatusPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace sv
{
class SonvellaRelayAudioProcessor;

/** The status editor of the only relay in the process: brings up the relay's
    user interface, shows its "Main" view, maps the shared segment and paints
    a plain-text status panel underneath the view. */
class SonvellaRelayAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                                public juce::ActionListener
{
public:
    explicit SonvellaRelayAudioProcessorEditor (SonvellaRelayAudioProcessor& processor);
    ~SonvellaRelayAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Never registered with the event bus: receives nothing. */
    void actionListenerCallback (const juce::String& message) override;

    /** What the status panel shows now. */
    StatusPanel statusPanel() const;

private:
    SonvellaRelayAudioProcessor& relay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonvellaRelayAudioProcessorEditor)
};
} // namespace sv
