#include "host/views/AudioSettingsView.h"

#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"

namespace sv
{
AudioSettingsView::AudioSettingsView()
    : audio (ProcessWide<AudioManager>::get())
{
    EventBus::addListener (this);

    if (audio != nullptr)
        audio->deviceManager.addChangeListener (this);
}

AudioSettingsView::~AudioSettingsView()
{
    EventBus::removeListener (this);

    if (audio != nullptr)
        audio->deviceManager.removeChangeListener (this);
}

void AudioSettingsView::viewShown()
{
    if (viewport.getWidth() == 0)
    {
        viewport.setBounds (viewport.getX(), viewport.getY(), getWidth(), 280);

        // Looked up by name rather than taken as the first child: without a
        // selector type the first child would be the checkbox, which must
        // stay where the description puts it.
        viewport.setViewedComponent (findComponent ("AudioDeviceSelector"), false);
        viewport.setScrollBarsShown (true, false, false, false);
        addAndMakeVisible (viewport, -1);
    }

    resetView();
}

void AudioSettingsView::actionListenerCallback (const juce::String& message)
{
    ViewComponent::actionListenerCallback (message);
}

void AudioSettingsView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (audio == nullptr)
        return;

    audio->saveAudioSetup();
    audio->prepareGraphForDevice();
}
} // namespace sv
