#pragma once

#include "standins/client/Journal.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace sv::standin
{
/** The stand-in's editor: a plain panel that the host may resize to any
    size; it journals its size when opened and after each change. */
class StandInEditor final : public juce::AudioProcessorEditor
{
public:
    StandInEditor (juce::AudioProcessor& processor, Journal& journal);
    ~StandInEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    Journal& journal;
    bool opened = false;
};
} // namespace sv::standin
