#include "standins/SonvellaLib/StandInEditor.h"

namespace sv::standin
{
namespace
{
juce::String sizeText (const juce::Component& c)
{
    return juce::String (c.getWidth()) + "x" + juce::String (c.getHeight());
}
} // namespace

StandInEditor::StandInEditor (juce::AudioProcessor& p, Journal& j)
    : juce::AudioProcessorEditor (p), journal (j)
{
    // The host animates the editor to the sizes the plug-in asks for.
    setResizable (true, false);
    // The host may shrink it to 1x1 or grow it to 4000x4000.
    setResizeLimits (1, 1, 4000, 4000);
    setSize (640, 480);
    // Set after the first setSize, so the initial 640x480 appears once as editor_open and not also
    // as editor_size.
    opened = true;
    journal.record ("state", '=', "editor_open " + sizeText (*this));
}

StandInEditor::~StandInEditor()
{
    journal.record ("state", '=', "editor_closed");
}

void StandInEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2540));
    g.setColour (juce::Colours::white);
    g.drawText ("SonvellaLib stand-in", getLocalBounds(), juce::Justification::centred);
}

void StandInEditor::resized()
{
    if (opened)
        journal.record ("state", '=', "editor_size " + sizeText (*this));
}
} // namespace sv::standin
