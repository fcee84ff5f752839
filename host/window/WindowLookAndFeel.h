#pragma once

#include "toolkit/windows/DocumentWindowLookAndFeel.h"

namespace sv
{
/** Look-and-feel of the host's main window: the toolkit's document-window
    title bar and buttons, with the title in the brand font. */
class WindowLookAndFeel final : public DocumentWindowLookAndFeel
{
public:
    /** Height of the title text, whatever the bar's height. */
    static constexpr float titleFontHeight = 18.0f;

    WindowLookAndFeel() = default;

protected:
    /** The main window's twin of the toolkit's title-bar button. */
    juce::Button* createButton (const ButtonDesign& design) override;

    /** "AvenirBook" (JUCE's default font when it is not loaded), 18 high,
        kerned by 0.1. */
    juce::Font getTitleFont (int titleBarHeight) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowLookAndFeel)
};
} // namespace sv
