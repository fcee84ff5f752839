/*
 * Checks DocumentWindowLookAndFeel on its own by painting into in-memory images and reading pixels
 * back. It covers which title-bar buttons the look-and-feel creates, how a button paints its mark
 * in each state, and how the title bar is filled and its title placed and coloured. Three helpers
 * support this: drawTitleBar paints one bar, inkExtent finds the columns that differ from the bar
 * colour, and expectColourNear compares colours with a small per-channel tolerance.
 */
#include "toolkit/windows/DocumentWindowDocumentWindowButton.h"
#include "toolkit/windows/DocumentWindowExt.h"
#include "toolkit/windows/DocumentWindowLookAndFeel.h"

#include <gtest/gtest.h>

namespace sv
{
namespace
{
// The same fill as the window test's titleBarArgb; every edge and background expectation uses it.
const juce::Colour titleBar (0xff0c0915);

/** c drawn at alpha 0.8 over the title bar. */
juce::Colour dimmedOverTitleBar (juce::Colour c)
{
    // Worked for red over 0x0c0915: red is about 0.2 x 12 + 0.8 x 255, roughly 206, green near 2
    // and blue near 4.
    return titleBar.overlaidWith (c.withAlpha (0.8f));
}

void expectColourNear (juce::Colour actual, juce::Colour expected, const std::string& where)
{
    // A tolerance of 2 per channel absorbs blending and antialiasing rounding, but alpha must be
    // exactly 255.
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 2) << where;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 2) << where;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 2) << where;
    EXPECT_EQ (actual.getAlpha(), 255) << where;
}

TEST (DocumentWindowButtonTest, CreatesTheThreeTitleBarButtonsAndNoOther)
{
    DocumentWindowLookAndFeel lookAndFeel;

    // A null name marks a type for which no button may be created: the combined allButtons value
    // and 0.
    const struct { int type; const char* name; } cases[] = {
        { juce::DocumentWindow::closeButton, "close" },
        { juce::DocumentWindow::minimiseButton, "minimise" },
        { juce::DocumentWindow::maximiseButton, "maximise" },
        { juce::DocumentWindow::allButtons, nullptr },
        { 0, nullptr },
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<juce::Button> button (lookAndFeel.createDocumentWindowButton (c.type));

        if (c.name == nullptr)
        {
            EXPECT_EQ (button, nullptr) << c.type;
            continue;
        }

        ASSERT_NE (button, nullptr) << c.name;
        EXPECT_EQ (button->getName(), c.name);
        EXPECT_NE (dynamic_cast<DocumentWindowDocumentWindowButton*> (button.get()), nullptr) << c.name;
    }
}

TEST (DocumentWindowButtonTest, PaintsItsMarkInItsColourAndInvertsUnderTheMouse)
{
    // A title-bar button is 1.2 bar heights wide; its mark fills the centred
    // square of 0.4 heights, whose centre every mark covers except the
    // maximise button's toggled (full-screen) mark, which is hollow there.
    const juce::Colour red (0xffff0000), yellow (0xffffff00), green (0xff008000);

    const struct
    {
        const char* name;
        int type;
        bool highlighted, down, enabled, toggled;
        juce::Colour edge, centre;
    } cases[] = {
        { "close", juce::DocumentWindow::closeButton, false, false, true, false, titleBar, red },
        { "close highlighted", juce::DocumentWindow::closeButton, true, false, true, false, red, titleBar },
        { "close down", juce::DocumentWindow::closeButton, false, true, true, false, titleBar, dimmedOverTitleBar (red) },
        { "close disabled", juce::DocumentWindow::closeButton, false, false, false, false, titleBar, dimmedOverTitleBar (red) },
        { "close disabled highlighted", juce::DocumentWindow::closeButton, true, false, false, false, dimmedOverTitleBar (red), titleBar },
        { "minimise", juce::DocumentWindow::minimiseButton, false, false, true, false, titleBar, yellow },
        { "maximise", juce::DocumentWindow::maximiseButton, false, false, true, false, titleBar, green },
        { "maximise toggled", juce::DocumentWindow::maximiseButton, false, false, true, true, titleBar, titleBar },
    };

    DocumentWindowLookAndFeel lookAndFeel;

    for (const auto& c : cases)
    {
        std::unique_ptr<juce::Button> created (lookAndFeel.createDocumentWindowButton (c.type));
        auto& button = dynamic_cast<DocumentWindowDocumentWindowButton&> (*created);
        // Worked: at 60 px high the button is 1.2 x 60 = 72 wide, and its mark square is 0.4 x 60
        // = 24 px, centred on (36, 30).
        button.setSize (72, 60);
        button.setEnabled (c.enabled);
        button.setToggleState (c.toggled, juce::dontSendNotification);

        juce::Image image (juce::Image::ARGB, 72, 60, true);
        {
            // Scoped so the Graphics is finished with the image before its pixels are read.
            juce::Graphics g (image);
            // Called directly with the case's highlight and down states, with no window or mouse
            // involved.
            button.paintButton (g, c.highlighted, c.down);
        }

        // (1, 1) lies outside the mark, so it shows the background: the bar colour normally, or
        // the mark colour when highlighted.
        expectColourNear (image.getPixelAt (1, 1), c.edge, std::string (c.name) + " edge");
        expectColourNear (image.getPixelAt (36, 30), c.centre, std::string (c.name) + " centre");

        // Nothing of the mark leaves its square (x 24..48, y 18..42).
        expectColourNear (image.getPixelAt (20, 30), c.edge, std::string (c.name) + " beside the mark");
    }
}

/** Draws a title bar 400 x 40 of a window with that name; title area x 10..310. */
juce::Image drawTitleBar (const juce::String& name, bool onLeft, std::optional<juce::Colour> textColour = {})
{
    DocumentWindowExt window (name, juce::Colours::black);
    DocumentWindowLookAndFeel lookAndFeel;

    if (textColour)
        window.setColour (juce::DocumentWindow::textColourId, *textColour);

    juce::Image image (juce::Image::ARGB, 400, 40, true);
    juce::Graphics g (image);
    // Paints a 400 x 40 bar with a title area starting at x 10 and 300 px wide, and no icon.
    lookAndFeel.drawDocumentWindowTitleBar (window, g, 400, 40, 10, 300, nullptr, onLeft);
    return image;
}

/** The horizontal extent of the pixels that differ from the bar colour. */
juce::Range<int> inkExtent (const juce::Image& image)
{
    // -1 means no differing pixel has been seen yet.
    int first = -1, last = -1;

    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y) != titleBar)
            {
                if (first < 0)
                    first = x;

                last = x;
            }

    // Returns a half-open range, or an empty one when every pixel has the bar colour.
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

TEST (DocumentWindowTitleBarTest, FillsTheBarAndPlacesTheTitle)
{
    // The expected title font is 0.65 of the 40 px bar height, 26 px.
    const juce::Font font (40.0f * 0.65f, juce::Font::plain);
    const juce::String shortName ("Audio Settings");
    const auto textW = font.getStringWidth (shortName);

    const struct { const char* name; bool onLeft; int expectedStart; } cases[] = {
        { "centred", false, (400 - textW) / 2 },
        { "on the left", true, 10 },
    };

    for (const auto& c : cases)
    {
        const auto image = drawTitleBar (shortName, c.onLeft);
        EXPECT_EQ (image.getPixelAt (2, 2), titleBar) << c.name;
        EXPECT_EQ (image.getPixelAt (399, 39), titleBar) << c.name;

        const auto ink = inkExtent (image);
        // The tolerances of 3 and 6 px allow for antialiased glyph edges.
        EXPECT_NEAR (ink.getStart(), c.expectedStart, 3) << c.name;
        EXPECT_NEAR (ink.getLength(), textW, 6) << c.name;
    }
}

TEST (DocumentWindowTitleBarTest, ALongTitleStaysInsideTheTitleArea)
{
    // The title is 230 characters, far wider than the 300 px title area.
    const auto image = drawTitleBar (juce::String::repeatedString ("Very long window title ", 10), false);
    const auto ink = inkExtent (image);

    EXPECT_GE (ink.getStart(), 10);
    EXPECT_LE (ink.getEnd(), 310);
    // The title is truncated rather than dropped: more than 250 of the 300 px carry ink.
    EXPECT_GT (ink.getLength(), 250) << "the title area is used, ending in an ellipsis";
}

TEST (DocumentWindowTitleBarTest, TitleIsWhiteUnlessTheWindowSetsATextColour)
{
    const struct { const char* name; std::optional<juce::Colour> set; juce::Colour expected; } cases[] = {
        { "default", std::nullopt, juce::Colours::white },
        { "window colour", juce::Colour (0xff00ff00), juce::Colour (0xff00ff00) },
    };

    for (const auto& c : cases)
    {
        const auto image = drawTitleBar ("IIII", false, c.set);
        bool found = false;

        // The search passes if at least one pixel exactly equals the expected text colour.
        for (int x = 0; x < image.getWidth() && ! found; ++x)
            for (int y = 0; y < image.getHeight() && ! found; ++y)
                found = image.getPixelAt (x, y) == c.expected;

        EXPECT_TRUE (found) << c.name;
    }
}
} // namespace
} // namespace sv
