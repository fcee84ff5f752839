#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace sv
{
/** The editor of every relay while two or more live in the same process:
    a notice asking the user to remove the extra copy. */
class MultiPluginEditor final : public juce::AudioProcessorEditor
{
public:
    explicit MultiPluginEditor (juce::AudioProcessor& processor);
    ~MultiPluginEditor() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiPluginEditor)
};
} // namespace sv
