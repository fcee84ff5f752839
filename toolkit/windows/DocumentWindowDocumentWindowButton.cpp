/*
 * Paints the title-bar button: the title-bar colour as the background, then the normal or toggled
 * mark scaled into a centred square.
 */
#include "toolkit/windows/DocumentWindowDocumentWindowButton.h"

#include "toolkit/windows/DocumentWindowLookAndFeel.h"

namespace sv
{
DocumentWindowDocumentWindowButton::DocumentWindowDocumentWindowButton (const juce::String& name, juce::Colour c,
                                                                        const juce::Path& normal, const juce::Path& toggled)
    : juce::Button (name), colour (c), normalShape (normal), toggledShape (toggled)
{
}

void DocumentWindowDocumentWindowButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const juce::Colour background (DocumentWindowLookAndFeel::titleBarColour);
    g.fillAll (background);

    // Disabled or pressed marks use the colour at 80% alpha.
    g.setColour ((! isEnabled() || shouldDrawButtonAsDown) ? colour.withAlpha (0.8f) : colour);

    // Under the mouse the whole button takes the mark colour and the mark is drawn in the
    // title-bar colour.
    if (shouldDrawButtonAsHighlighted)
    {
        g.fillAll();
        g.setColour (background);
    }

    const auto& shape = getToggleState() ? toggledShape : normalShape;

    // Example: a 40 by 24 button centres a 24 by 24 square and reduces it by 7.2 on each side,
    // leaving 9.6 by 9.6 for the mark, scaled keeping its proportions.
    const auto area = juce::Justification (juce::Justification::centred)
                          .appliedToRectangle (juce::Rectangle<int> (getHeight(), getHeight()), getLocalBounds())
                          .toFloat()
                          .reduced ((float) getHeight() * 0.3f);

    if (! shape.isEmpty())
        g.fillPath (shape, shape.getTransformToScaleToFit (area, true));
}
} // namespace sv
