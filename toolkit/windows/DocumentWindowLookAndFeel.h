#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** Look-and-feel of the toolkit's document windows: LookAndFeel_V4's dark
    scheme with a title bar and title-bar buttons in the window colours. */
class DocumentWindowLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Colour of the title bar and of the title-bar buttons' background. */
    static constexpr juce::uint32 titleBarColour = 0xff0c0915;

    DocumentWindowLookAndFeel() = default;

    /** Fills the bar with the title-bar colour and draws the icon and title. */
    void drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g,
                                     int w, int h, int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;

    /** A new close, minimise or maximise button owned by the caller, or null. */
    juce::Button* createDocumentWindowButton (int buttonType) override;

    /** The shapes and colours of the three title-bar buttons. */
    struct ButtonDesign
    {
        juce::String name;
        juce::Colour colour;
        juce::Path normalShape, toggledShape;
    };

    /** The design of a title-bar button type; an empty name for any other type.
        Shared with windows that draw their own twin buttons. */
    static ButtonDesign getButtonDesign (int buttonType);

protected:
    /** The title font for a bar of that height. */
    virtual juce::Font getTitleFont (int titleBarHeight);

    /** A new button (owned by the caller) for a design with a name. */
    virtual juce::Button* createButton (const ButtonDesign& design);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DocumentWindowLookAndFeel)
};
} // namespace sv
