/*
 * Sizes the editor once and paints a single notice in white 20-point text over a solid background.
 */
#include "relay/editor/MultiPluginEditor.h"

namespace sv
{
MultiPluginEditor::MultiPluginEditor (juce::AudioProcessor& processor)
    : juce::AudioProcessorEditor (processor)
{
    setSize (360, 356);
}

MultiPluginEditor::~MultiPluginEditor() = default;

void MultiPluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour::fromString ("#FF221F33"));
    g.setColour (juce::Colours::white);
    g.setFont (20.0f);
    // The notice is fitted into at most three lines, wrapping or shrinking it to fit.
    g.drawFittedText ("Please remove this instance of the plugin, only one copy of Sonvella can be open at a time. ",
                      getBounds(), juce::Justification::centred, 3);
}
} // namespace sv
