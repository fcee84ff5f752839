#pragma once

#include "host/audio/AudioManager.h"
#include "toolkit/views/ViewComponent.h"

namespace sv
{
/** "Audio Settings": the audio device selector in a scrolling viewport and
    the "Mono Input" checkbox. From construction on it listens to the event
    bus and to the audio manager's device changes, and stores the device
    state at every change, also while its window is closed. */
class AudioSettingsView final : public ViewComponent,
                                public juce::ChangeListener
{
public:
    AudioSettingsView();
    ~AudioSettingsView() override;

    /** At the first showing, moves the device selector into the viewport;
        then resets the view. */
    void viewShown() override;

    /** Nothing in this view is reset. */
    void resetView() override {}

    /** The base handling only. */
    void actionListenerCallback (const juce::String& message) override;

    /** Stores the device state, then prepares the graph for the device. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Scrolls the device selector vertically; set up at the first showing. */
    juce::Viewport viewport;

private:
    juce::WeakReference<AudioManager> audio;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsView)
};
} // namespace sv
