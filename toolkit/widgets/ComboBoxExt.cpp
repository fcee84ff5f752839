#include "toolkit/widgets/ComboBoxExt.h"

namespace sv
{
ComboBoxExt::ComboBoxExt() = default;

ComboBoxExt::~ComboBoxExt()
{
    // An open popup refers to the look-and-feel as well.
    hidePopup();
    setLookAndFeel (nullptr);
}

void ComboBoxExt::mouseEnter (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseEnter (e);
    hovered = true;
    repaint();
}

void ComboBoxExt::mouseExit (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseExit (e);
    hovered = false;
    repaint();
}

void ComboBoxExt::paint (juce::Graphics& g)
{
    juce::ComboBox::paint (g);
}
} // namespace sv
