#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** A title-bar button of the toolkit's document windows: a mark in the
    button's colour on the title-bar colour, inverted under the mouse. */
class DocumentWindowDocumentWindowButton : public juce::Button
{
public:
    /** A button with that name, mark colour and normal and toggled marks. */
    DocumentWindowDocumentWindowButton (const juce::String& name, juce::Colour colour,
                                        const juce::Path& normalShape, const juce::Path& toggledShape);

    /** Draws the mark; dimmed when disabled or pressed. */
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Colour colour;
    juce::Path normalShape, toggledShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DocumentWindowDocumentWindowButton)
};
} // namespace sv
