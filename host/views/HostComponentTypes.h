#pragma once

#include "toolkit/components/ComponentFactory.h"

namespace sv
{
/** Registers the host's own component types with the builder, after the
    toolkit's: "InputMeter" and "AudioDeviceSelector". */
void registerHostComponentTypes (ComponentBuilder& builder);

/** Factory of "InputMeter": a VUMeterComponent reading the audio manager's input levels. */
juce::Component* createInputMeter (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object);

/** Factory of "AudioDeviceSelector": JUCE's device selector on the audio
    manager's device manager; in a window of its own it recolours that
    window to the host's dark style first. Nothing without an audio manager. */
juce::Component* createAudioDeviceSelector (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object);
} // namespace sv
