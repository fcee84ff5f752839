/*
 * Supplies the main window's title font and title-bar buttons on top of the toolkit's
 * document-window look-and-feel.
 */
#include "host/window/WindowLookAndFeel.h"

#include "host/window/WindowDocumentWindowButton.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/resources/ResourceManager.h"

namespace sv
{
juce::Font WindowLookAndFeel::getTitleFont (int)
{
    juce::Font font;

    if (auto* resources = ProcessWide<ResourceManager>::get())
        font = resources->getFont ("AvenirBook");

    // The height is fixed whatever the bar's height, and without a resource manager JUCE's default
    // font is used.
    return font.withExtraKerningFactor (0.1f).withHeight (titleFontHeight);
}

juce::Button* WindowLookAndFeel::createButton (const ButtonDesign& design)
{
    return new WindowDocumentWindowButton (design.name, design.colour, design.normalShape, design.toggledShape);
}
} // namespace sv
