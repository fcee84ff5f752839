/*
 * Draws the title bar of document windows and builds their title-bar buttons. The bar is filled
 * with titleBarColour, then an optional icon, scaled to the font height, and the window name are
 * laid out inside the title space. getButtonDesign maps a button type to a name, colour and
 * shapes; createDocumentWindowButton drops types whose design has an empty name and passes the
 * rest to the virtual createButton.
 */
#include "toolkit/windows/DocumentWindowLookAndFeel.h"

#include "toolkit/windows/DocumentWindowDocumentWindowButton.h"

namespace sv
{
juce::Font DocumentWindowLookAndFeel::getTitleFont (int titleBarHeight)
{
    // The font height is 65% of the bar height, so a 30 px bar gives a 19.5 px font.
    return { (float) titleBarHeight * 0.65f, juce::Font::plain };
}

void DocumentWindowLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g,
                                                            int w, int h, int titleSpaceX, int titleSpaceW,
                                                            const juce::Image* icon, bool drawTitleTextOnLeft)
{
    // A bar with zero width or height has nothing to paint.
    if (w * h == 0)
        return;

    const auto isActive = window.isActiveWindow();

    g.setColour (juce::Colour (titleBarColour));
    g.fillAll();

    const auto font = getTitleFont (h);
    g.setFont (font);

    auto textW = font.getStringWidth (window.getName());
    auto iconW = 0;
    auto iconH = 0;

    if (icon != nullptr && icon->getHeight() > 0)
    {
        iconH = static_cast<int> (font.getHeight());
        // The icon keeps its aspect ratio at the font height, plus a 4 px gap; a 64x32 icon with
        // iconH 19 gives 64*19/32 + 4 = 42.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }

    // The icon and text together never exceed the title space.
    textW = juce::jmin (titleSpaceW, textW + iconW);
    auto textX = drawTitleTextOnLeft ? titleSpaceX
                                     : juce::jmax (titleSpaceX, (w - textW) / 2);

    // Centring can push the right edge past the title space, so the block is shifted back inside
    // it.
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (iconW > 0)
    {
        g.setOpacity (isActive ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH,
                           juce::RectanglePlacement::centred, false);
        textX += iconW;
        textW -= iconW;
    }

    // A text colour set on the window or on this look-and-feel wins over the colour scheme's
    // default text colour.
    if (window.isColourSpecified (juce::DocumentWindow::textColourId) || isColourSpecified (juce::DocumentWindow::textColourId))
        g.setColour (window.findColour (juce::DocumentWindow::textColourId));
    else
        g.setColour (getCurrentColourScheme().getUIColour (ColourScheme::defaultText));

    // The final true adds an ellipsis when the name is wider than the space left.
    g.drawText (window.getName(), textX, 0, textW, h, juce::Justification::centredLeft, true);
}

DocumentWindowLookAndFeel::ButtonDesign DocumentWindowLookAndFeel::getButtonDesign (int buttonType)
{
    constexpr auto thickness = 0.15f;
    juce::Path shape;

    if (buttonType == juce::DocumentWindow::closeButton)
    {
        // The two diagonals form an X, and the same path serves as both normal and toggled shape.
        shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, thickness);
        shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, thickness);
        return { "close", juce::Colour (0xffff0000), shape, shape };
    }

    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
        return { "minimise", juce::Colour (0xffffff00), shape, shape };
    }

    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        shape.addLineSegment ({ 0.5f, 0.0f, 0.5f, 1.0f }, thickness);
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);

        juce::Path fullScreenShape;
        // This is an open corner outline plus an offset square, in 0 to 145 units, stroked 30
        // units wide so the lines become filled outlines.
        fullScreenShape.startNewSubPath (45.0f, 100.0f);
        fullScreenShape.lineTo (0.0f, 100.0f);
        fullScreenShape.lineTo (0.0f, 0.0f);
        fullScreenShape.lineTo (100.0f, 0.0f);
        fullScreenShape.lineTo (100.0f, 45.0f);
        fullScreenShape.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
        juce::PathStrokeType (30.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (fullScreenShape, fullScreenShape);

        return { "maximise", juce::Colour (0xff008000), shape, fullScreenShape };
    }

    // Any other type gets an empty name, which createDocumentWindowButton turns into a null
    // button.
    return {};
}

juce::Button* DocumentWindowLookAndFeel::createDocumentWindowButton (int buttonType)
{
    auto design = getButtonDesign (buttonType);

    if (design.name.isEmpty())
        return nullptr;

    return createButton (design);
}

juce::Button* DocumentWindowLookAndFeel::createButton (const ButtonDesign& design)
{
    // The caller takes ownership of the new button.
    return new DocumentWindowDocumentWindowButton (design.name, design.colour, design.normalShape, design.toggledShape);
}
} // namespace sv
