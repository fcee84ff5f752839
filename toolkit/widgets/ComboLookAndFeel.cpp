/*
 * Draws a combo box and its popup entries in one font. drawComboBox paints a rounded fill, an
 * outline that takes hoverOutlineArgb while a ComboBoxExt reports isHovered, and a stroked arrow
 * set from the right edge. drawPopupMenuItem lays each entry out left to right as icon room, text
 * and a right-aligned shortcut, and never draws a tick. getPopupMenuFont and getComboBoxFont both
 * return the font field, so setting it once styles both the box text and the popup.
 */
#include "toolkit/widgets/ComboLookAndFeel.h"

#include "toolkit/widgets/ComboBoxExt.h"
#include "toolkit/widgets/LabelExt.h"

namespace sv
{
void ComboLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                          bool isSeparator, bool isActive, bool isHighlighted, bool /*isTicked*/,
                                          bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                          const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Leaves a 1-pixel line at the middle of the trimmed area: for a height of 9, round (4.5 -
        // 0.5) = 4 rows are removed, so the line is row 4.
        r.removeFromTop (juce::roundToInt (((float) r.getHeight() * 0.5f) - 0.5f));

        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // An item's own text colour replaces the popup's, but only when the item is not highlighted.
    const auto colour = textColour == nullptr ? findColour (juce::PopupMenu::textColourId) : *textColour;
    auto r = area.reduced (1);

    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    // Side padding is at most 5 pixels and less for narrow popups: a width of 60 gives 3.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto itemFont = getPopupMenuFont();
    // For an area 24 pixels high, r is 22 and the font may be at most about 16.9 high; a smaller
    // font is kept as it is.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (itemFont.getHeight() > maxFontHeight)
        itemFont.setHeight (maxFontHeight);

    g.setFont (itemFont);

    // Every entry of a combo box carries the same id, so JUCE ticks them all:
    // the tick's room stays empty.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        // The arrow takes a strip of arrowH from the right: with an ascent of 10, arrowH is 6 and
        // the chevron's tip sits 3.6 pixels into that strip.
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path path;
        path.startNewSubPath (x, halfH - arrowH * 0.5f);
        path.lineTo (x + arrowH * 0.6f, halfH);
        path.lineTo (x, halfH + arrowH * 0.5f);

        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = itemFont;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font ComboLookAndFeel::getPopupMenuFont()
{
    return font;
}

void ComboLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Square corners inside a ChoicePropertyComponent, 3-pixel corners everywhere else.
    const auto cornerSize = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<int> (0, 0, width, height).toFloat(), cornerSize);

    const auto* extended = dynamic_cast<const ComboBoxExt*> (&box);
    const auto outline = extended != nullptr && extended->isHovered() ? juce::Colour (hoverOutlineArgb)
                                                                      : box.findColour (juce::ComboBox::outlineColourId);
    g.setColour (outline);
    // The half-pixel inset puts the 1-pixel stroke on whole pixels; jmax keeps a zero-sized box
    // from giving a negative size.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1), cornerSize, 1.0f);

    const auto middle = (float) (height / 2);
    juce::Path arrow;
    // For a height of 24, middle is 12 and the arrow runs through (w-27, 10), (w-20, 15), (w-13,
    // 10): a V 14 pixels wide whose tip is 20 pixels from the right edge.
    arrow.startNewSubPath ((float) width - 27.0f, middle - 2.0f);
    arrow.lineTo ((float) width - 20.0f, middle + 3.0f);
    arrow.lineTo ((float) width - 13.0f, middle - 2.0f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

juce::Font ComboLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return font;
}

juce::Label* ComboLookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    // A ComboBoxExt gets a LabelExt, whose in-place editor opens directly at the label's size.
    if (dynamic_cast<ComboBoxExt*> (&box) != nullptr)
        return new LabelExt (juce::String(), juce::String());

    return new juce::Label (juce::String(), juce::String());
}
} // namespace sv
