#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** The look of a "Combo" box and its popup: JUCE's V4 drawing with an outline
    that lights up while the mouse is over the box, popup entries without tick
    marks, one font for the box text and the popup, and a LabelExt as the
    text field of a ComboBoxExt. */
class ComboLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    /** The outline of a ComboBoxExt while the mouse is over it. */
    static constexpr juce::uint32 hoverOutlineArgb = 0x66FFFFFF;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    /** A copy of font, whatever the menu. */
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;

    /** A copy of font, whatever the box's size. */
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    /** A LabelExt for a ComboBoxExt, a plain label for any other box; the box owns it. */
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;

    /** The one font of the box text and the popup entries. */
    juce::Font font;
};
} // namespace sv
