/*
 * Checks how a description-built button paints by rendering the fixture's view and reading pixels.
 * Table tests go through ButtonDrawingTest::loadOne, which resets the fixture, builds one button
 * 'B' and puts the mouse away from, over or down on it. Expected colours are written as drawn.
 * onBackdrop composites them before comparing, coloursNear allows small differences, and pixels
 * outside the drawn part must equal backdrop exactly. The other tests check bounds, checkbox
 * layout, and how the busy spinner and its timer follow clicks and visibility.
 */
#include "tests/toolkit/widgets/ButtonFixture.h"


namespace sv::test
{
namespace
{
// The mouse state a case leaves on the button; away applies nothing.
enum class Mouse { away, over, down };

// For away the target is left as built.
void apply (Mouse how, juce::Component& target)
{
    if (how == Mouse::over)
        hover (target);
    else if (how == Mouse::down)
        press (target);
}

class ButtonDrawingTest : public ButtonTest
{
protected:
    // A fresh run whose view holds one button "B" with the keys, the mouse applied.
    void loadOne (const juce::String& keys, Mouse mouse)
    {
        TearDown();
        SetUp();
        loadButtons ("{'Type': 'Button', 'Name': 'B', " + keys + "}");
        // The mouse is applied after building, so it acts on the new button.
        apply (mouse, button ("B"));
    }
};

// 100 by 40 at (20, 20).
const juce::String smallButton = "'X': 20, 'Y': 20, 'Width': 100, 'Height': 40";

struct StateCase
{
    const char* what;
    const char* keys;
    Mouse mouse;
    juce::uint32 expected; // as drawn, before it is laid over the backdrop
};

TEST_F (ButtonDrawingTest, FillFollowsStateHoverPressAndEnablement)
{
    // The fill for off, hovered and pressed differs from the on fill, and pressed draws half
    // transparent. FillButton 1 draws nothing, while 'true' in any case fills, and with no colour
    // the fill is opaque black. Toggle-Color is used only while on, and 'Half' opacity gives alpha
    // 0x80.
    const StateCase cases[] = {
        { "off", "'Color': '#808080', 'FillButton': 'true'", Mouse::away, 0xFF6A6A6A },
        { "hovered", "'Color': '#808080', 'FillButton': 'true'", Mouse::over, 0xFF737373 },
        { "pressed", "'Color': '#808080', 'FillButton': 'true'", Mouse::down, 0x803C3C3C },
        { "keys and words in any case", "'color': '#808080', 'fillbutton': 'TRUE'", Mouse::away, 0xFF6A6A6A },
        { "number 1 does not fill", "'Color': '#808080', 'FillButton': 1", Mouse::away, 0x00000000 },
        { "no colour fills black", "'FillButton': 'true'", Mouse::away, 0xFF000000 },
        { "on", "'Color': '#808080', 'FillButton': 'true', 'Default-State': 'on'", Mouse::away, 0xFF808080 },
        { "on hovered", "'Color': '#808080', 'FillButton': 'true', 'Default-State': 'On'", Mouse::over, 0xFF959595 },
        { "on pressed", "'Color': '#808080', 'FillButton': 'true', 'Default-State': 'On'", Mouse::down, 0x80585858 },
        { "toggle colour while on", "'Color': '#808080', 'FillButton': 'true', 'Toggle-Color': '#FF0000', 'Default-State': 'On'", Mouse::away, 0xFFFF0000 },
        { "toggle colour only while on", "'Color': '#808080', 'FillButton': 'true', 'Toggle-Color': '#FF0000'", Mouse::away, 0xFF6A6A6A },
        { "white darkens when hovered", "'Toggle-Color': '#FFFFFF', 'FillButton': 'true', 'Default-State': 'On'", Mouse::over, 0xFFD4D4D4 },
        { "opacity from the style", "'Color': '#808080', 'FillButton': 'true', 'Background-Opacity': 'Half'", Mouse::away, 0x806A6A6A },
        { "disabled ignores hover", "'Color': '#FFFFFF', 'FillButton': 'true', 'Option': 'Require:x'", Mouse::over, 0x1AD4D4D4 },
        { "disabled with an icon", "'Color': '#FFFFFF', 'FillButton': 'true', 'Option': 'Require:x',"
                                   " 'Icon': {'File': 'Square', 'Icon-Position': {'Width': 4, 'Height': 4}}", Mouse::away, 0x0DD4D4D4 },
    };

    for (const auto& c : cases)
    {
        loadOne (smallButton + ", " + c.keys, c.mouse);

        // The button spans x 20 to 120 and y 20 to 60 with its extra pixel, so (70, 40) is its
        // middle and (130, 40) lies outside it.
        EXPECT_TRUE (coloursNear (pixelAt (70, 40), onBackdrop (juce::Colour (c.expected)))) << c.what;
        EXPECT_EQ (pixelAt (130, 40), backdrop) << c.what;
    }
}

TEST_F (ButtonDrawingTest, OutlineIsStrokedOnTheShapesEdge)
{
    // DrawOutline is on for the number 1 or the string '1', and 'true' draws none. Border-Opacity
    // 0.5 halves the alpha, hover lightens the red, Toggle-Color replaces it while on, and a
    // disabled button strokes in its text colour.
    const StateCase cases[] = {
        { "off", "'DrawOutline': 1, 'Outline-Color': '#FF0000'", Mouse::away, 0xFFFF0000 },
        { "border opacity", "'DrawOutline': '1', 'Outline-Color': '#FF0000', 'Border-Opacity': 0.5", Mouse::away, 0x80FF0000 },
        { "hovered", "'DrawOutline': 1, 'Outline-Color': '#FF0000'", Mouse::over, 0xFFFF2A2A },
        { "toggle colour while on", "'DrawOutline': 1, 'Outline-Color': '#FF0000', 'Toggle-Color': '#00FF00', 'Default-State': 'On'", Mouse::away, 0xFF00FF00 },
        { "the text true draws none", "'DrawOutline': 'true', 'Outline-Color': '#FF0000'", Mouse::away, 0x00000000 },
        { "disabled takes the text colour", "'DrawOutline': 1, 'Outline-Color': '#FF0000', 'Option': 'Require:x'", Mouse::away, 0x33D4D4D4 },
    };

    for (const auto& c : cases)
    {
        loadOne (smallButton + ", " + c.keys, c.mouse);

        // The 1-pixel stroke is centred on the shape's left edge: half of it covers column 20.
        const auto expected = juce::Colour (c.expected);
        // Half coverage halves the expected alpha, and a tolerance of 3 absorbs antialiasing.
        // Column 22 is past the stroke, and (70, 40) shows that no fill is drawn.
        EXPECT_TRUE (coloursNear (pixelAt (20, 40), onBackdrop (expected.withMultipliedAlpha (0.5f)), 3)) << c.what;
        EXPECT_EQ (pixelAt (22, 40), backdrop) << c.what;
        EXPECT_EQ (pixelAt (70, 40), backdrop) << c.what;
    }
}

TEST_F (ButtonTest, ButtonIsOnePixelLargerThanItsRectangle)
{
    // 'ButtontBorderRadius' is a named value rather than a number; the test expects it to resolve
    // to 25.
    loadButtons ("{'Type': 'Button', 'Name': 'B', 'X': 20, 'Y': 30, 'Width': 100, 'Height': 40, 'Border-Radius': 'ButtontBorderRadius'}");
    // The bounds are one pixel wider and higher than the entry's 100 by 40, while the shape stays
    // 100 by 40 at the origin, and the name gains a 'Button.' prefix.
    EXPECT_EQ (button ("B").getBounds(), juce::Rectangle<int> (20, 30, 101, 41));
    EXPECT_EQ (button ("B").getName(), "Button.B");
    EXPECT_FLOAT_EQ (button ("B").borderRadius, 25.0f);
    EXPECT_EQ (button ("B").getShape().getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 40.0f));
}

// toggledIcon is the File-Toggled name, while every case keeps 'Square' as the plain icon.
struct IconCase
{
    const char* what;
    const char* keys;
    const char* toggledIcon;
    Mouse mouse;
    juce::uint32 expected;
};

TEST_F (ButtonDrawingTest, IconTakesTheStateColourAndTheToggledIconWhileOn)
{
    // In bounds 20 by 20 at (5, 10) of the button: the square fills them, the
    // half icon (half as wide, centred) leaves their left quarter empty.
    const IconCase cases[] = {
        { "off", "", "Square", Mouse::away, 0xFFD4D4D4 },
        { "hovered", "", "Square", Mouse::over, 0xFFFFFFFF },
        { "font colour", ", 'Font-Color': '#FF0000'", "Square", Mouse::away, 0xFFD40000 },
        { "font colour hovered", ", 'Font-Color': '#FF0000'", "Square", Mouse::over, 0xFFFF0000 },
        { "on", ", 'Toggle-Icon-Color': '#00FF00', 'Default-State': 'On'", "Square", Mouse::away, 0xFF00FF00 },
        { "on draws the toggled icon", ", 'Toggle-Icon-Color': '#00FF00', 'Default-State': 'On'", "Half", Mouse::away, 0x00000000 },
        { "off draws the icon", "", "Half", Mouse::away, 0xFFD4D4D4 },
        { "a missing toggled icon is the icon", ", 'Toggle-Icon-Color': '#00FF00', 'Default-State': 'On'", "Missing", Mouse::away, 0xFF00FF00 },
        { "disabled", ", 'Option': 'Require:x'", "Square", Mouse::away, 0x4CD4D4D4 },
    };

    for (const auto& c : cases)
    {
        // The keys are appended without a separator because each non-empty one starts with its own
        // comma.
        loadOne (smallButton + c.keys + ", 'Icon': {'File': 'Square', 'File-Toggled': '" + c.toggledIcon + "',"
                 + " 'Icon-Position': {'X': 5, 'Y': 10, 'Width': 20, 'Height': 20}}", c.mouse);

        // The icon's left edge is at 20 + 5 = 25, so x 27 lies in its left quarter (25 to 30):
        // Square covers it, Half does not. (50, 40) is right of the icon, which ends at 45.
        EXPECT_TRUE (coloursNear (pixelAt (27, 40), onBackdrop (juce::Colour (c.expected)))) << c.what;
        EXPECT_EQ (pixelAt (50, 40), backdrop) << c.what;

        if (juce::String (c.what) == "on draws the toggled icon")
        {
            // x 35 is inside Half's width (30 to 40), so the toggled icon is drawn in the toggle
            // icon colour.
            EXPECT_EQ (pixelAt (35, 40), juce::Colour (0xFF00FF00)) << c.what;
        }
    }
}

// Text "HH" 40 pixels high in a 200 by 60 button at (20, 100).
struct TextCase
{
    const char* what;
    const char* keys;
    Mouse mouse;
    juce::uint32 expected;
};

TEST_F (ButtonDrawingTest, TextColourFollowsStateAndKeyOrder)
{
    // While on, text with no Toggle-Text-Color is invisible. When both colours are given, the one
    // written later holds for the on state.
    const TextCase cases[] = {
        { "off", "", Mouse::away, 0xFFD4D4D4 },
        { "hovered", "", Mouse::over, 0xFFFFFFFF },
        { "on without a toggle text colour is invisible", "'Default-State': 'On'", Mouse::away, 0x00000000 },
        { "separate colour while on", "'Font-Color': '#FF0000', 'Toggle-Text-Color': '#00FF00', 'Default-State': 'On'", Mouse::away, 0xFF00FF00 },
        { "font colour after it holds for both", "'Toggle-Text-Color': '#00FF00', 'Font-Color': '#FF0000', 'Default-State': 'On'", Mouse::away, 0xFFFF0000 },
        { "disabled", "'Font-Color': '#FF0000', 'Option': 'Require:x'", Mouse::away, 0x33D40000 },
    };

    for (const auto& c : cases)
    {
        const juce::String keys (c.keys);
        // A comma is added only before non-empty keys, so the entry stays well formed.
        loadOne ("'X': 20, 'Y': 100, 'Width': 200, 'Height': 60, 'Text': 'HH', 'Font-Height': 40" + (keys.isEmpty() ? juce::String() : ", " + keys), c.mouse);

        // The button's bounds including its extra pixel: 201 by 61.
        const juce::Rectangle<int> area (20, 100, 201, 61);

        // Invisible text means every pixel must be exactly backdrop; otherwise more than 40 pixels
        // must match the colour.
        if (juce::Colour (c.expected).isTransparent())
            EXPECT_EQ (countPixels (area, backdrop, 0), area.getWidth() * area.getHeight()) << c.what;
        else
            EXPECT_GT (countPixels (area, onBackdrop (juce::Colour (c.expected))), 40) << c.what;

        EXPECT_EQ (countPixels (area.withWidth (40), backdrop, 0), 40 * 61) << c.what << ": the text is centred";
    }
}

TEST_F (ButtonTest, DisabledFilledButtonDrawsItsDisabledFontColour)
{
    loadButtons ("{'Type': 'Button', 'Name': 'B', 'X': 20, 'Y': 100, 'Width': 200, 'Height': 60, 'Text': 'HH', 'Font-Height': 40,"
                 " 'FillButton': 'true', 'Color': '#000000', 'Disabled-Font-Color': '#FFFFFF', 'Option': 'Require:x'}");

    // The disabled fill and text colours as drawn, composited in paint order: backdrop, then fill,
    // then text.
    const auto fill = juce::Colour (0x1A000000);
    const auto text = juce::Colour (0xB2AAAAAA);
    EXPECT_GT (countPixels ({ 20, 100, 201, 61 }, backdrop.overlaidWith (fill).overlaidWith (text)), 40);
}

TEST_F (ButtonTest, CheckboxDrawsItsBoxCheckMarkAndTextBesideIt)
{
    // Height 20: the button and its box are 21 pixels high.
    const juce::String entry = "{'Type': 'Button', 'Name': 'Mono', 'X': 20, 'Y': 200, 'Width': 200, 'Height': 20, 'Option': 'Checkbox',"
                               " 'Text': 'HHHH', 'Font-Height': 18, 'Font-Color': '#FF0000'";
    // The colour of the box while on.
    const auto checkColour = juce::Colour (0xFF04C564);

    loadButtons (entry + ", 'Default-State': 'On'}");
    auto& box = button ("Mono");
    EXPECT_TRUE (box.isCheckbox);
    // The box starts at the button's left edge, so (22, 210) is inside it and (30, 210) is its
    // middle.
    EXPECT_EQ (pixelAt (22, 210), checkColour);
    EXPECT_EQ (box.textJustification, (int) juce::Justification::left) << "set by the first paint of the text";
    EXPECT_EQ (pixelAt (30, 210), juce::Colour (0xFF000000)) << "the check mark fills the middle of the box";
    EXPECT_EQ (pixelAt (22, 202), checkColour);
    // While on, a checkbox keeps its font colour, darkened when not hovered.
    EXPECT_GT (countPixels ({ 49, 200, 120, 21 }, juce::Colour (0xFFD40000)), 10);
    // The 21-pixel box covers x 20 to 40, so columns 41 to 48 are empty and the text starts at 49.
    EXPECT_EQ (countPixels ({ 41, 200, 8, 21 }, backdrop, 0), 8 * 21) << "the text starts 8 pixels right of the box";

    hover (box);
    // Hover brightens the box colour by 0.2.
    EXPECT_EQ (pixelAt (22, 210), checkColour.brighter (0.2f));

    leave (box);
    // Leaving first means the click starts without hover, and one click turns the checkbox off.
    click (box);
    EXPECT_FALSE (box.getToggleState()) << "clicking toggles a checkbox";
    // When off, the box is only an outline in the font colour, half covered at its edge, so its
    // middle shows backdrop.
    EXPECT_TRUE (coloursNear (pixelAt (20, 210), onBackdrop (juce::Colour (0xFFD40000).withAlpha (0.5f)), 3)) << "the box is outlined";
    EXPECT_EQ (pixelAt (30, 210), backdrop);

    // Without a "Check" icon the box is filled without a mark.
    TearDown();
    SetUp();
    // Check.svg is deleted from the fixture's folder before building, so the box has no mark to
    // draw.
    folder.getChildFile ("Check.svg").deleteFile();
    loadButtons (entry + ", 'Default-State': 'On'}");
    EXPECT_EQ (button ("Mono").checkIcon, nullptr);
    EXPECT_EQ (pixelAt (30, 210), checkColour);
}

TEST_F (ButtonTest, BusyButtonShowsOnlyTheSpinnerUntilHidden)
{
    recordAction ("ButtonTest.Busy");

    const juce::String entry = "{'Type': 'Button', 'Name': 'Go', 'X': 20, 'Y': 20, 'Width': 200, 'Height': 60, 'Text': 'HH',"
                               " 'Font-Height': 40, 'Toggle-Text-Color': '#FFFFFF', 'Spinner-Color': '#00FF00', 'LoadingSpinner': true";
    loadButtons (entry + ", 'OnClick': 'ButtonTest.Busy'}");
    auto& busy = button ("Go");

    // One click runs the action, turns the button on, disables it, and makes it spin.
    click (busy);
    EXPECT_EQ (actionCalls.size(), 1u);
    EXPECT_TRUE (busy.getToggleState());
    EXPECT_FALSE (busy.isEnabled());
    EXPECT_TRUE (busy.isSpinning());
    // A 30 by 30 square centred in the 200 by 60 button: (200 - 30) / 2 = 85 and (60 - 30) / 2 =
    // 15.
    EXPECT_EQ (busy.getSpinnerArea(), juce::Rectangle<int> (85, 15, 30, 30));

    // Spinner pixels only inside the square at (20 + 85, 20 + 15); no text anywhere.
    const auto isGreenish = [] (juce::Colour c) { return c.getGreen() > c.getBlue() && c.getGreen() > 120; };
    const auto image = render (*loaded);
    auto inside = 0, outside = 0, text = 0;

    // Scans the button's 201 by 61 pixels. Any red above 60 would come from the white text, so a
    // count of 0 shows that no text is drawn.
    for (auto y = 20; y < 81; ++y)
    {
        for (auto x = 20; x < 221; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const auto inSquare = juce::Rectangle<int> (105, 35, 30, 30).contains (x, y);
            inside += inSquare && isGreenish (pixel) ? 1 : 0;
            outside += ! inSquare && pixel != backdrop ? 1 : 0;
            text += pixel.getRed() > 60 ? 1 : 0;
        }
    }

    EXPECT_GT (inside, 20);
    EXPECT_EQ (outside, 0);
    EXPECT_EQ (text, 0);

    // Clicks on the disabled busy button do nothing.
    click (busy);
    EXPECT_EQ (actionCalls.size(), 1u);
    EXPECT_TRUE (busy.getToggleState());

    // Hiding the button stops the timer. Shown again, it stays on and disabled but no longer
    // spins.
    busy.setVisible (false);
    EXPECT_FALSE (busy.isTimerRunning());
    busy.setVisible (true);
    EXPECT_FALSE (busy.isSpinning());
    EXPECT_FALSE (busy.isEnabled());
    // Shown again: the text of a disabled button that is on, and no spinner.
    EXPECT_GT (countPixels ({ 20, 20, 201, 61 }, onBackdrop (juce::Colour (0x33FFFFFF))), 40);
    // A tolerance of 100 around pure green still finds no spinner pixel in the square.
    EXPECT_EQ (countPixels ({ 105, 35, 30, 30 }, juce::Colour (0xFF00FF00), 100), 0);

    // Without "OnClick" a click only switches the state.
    TearDown();
    SetUp();
    loadButtons (entry + "}");
    // The button turns on but stays enabled and does not spin.
    click (button ("Go"));
    EXPECT_TRUE (button ("Go").getToggleState());
    EXPECT_TRUE (button ("Go").isEnabled());
    EXPECT_FALSE (button ("Go").isSpinning());
}

TEST_F (ButtonTest, SpinnerRepaintsOnlyWhileItCanBeSeen)
{
    recordAction ("ButtonTest.Busy");
    // The view is not on the desktop at first.
    auto& view = loadButtons ("{'Type': 'Button', 'Name': 'Go', 'Width': 100, 'Height': 60, 'LoadingSpinner': 1, 'OnClick': 'ButtonTest.Busy'}");
    auto& busy = button ("Go");

    // Off screen, a click makes the button busy but nothing is repainted.
    click (busy);
    ASSERT_TRUE (busy.isSpinning());
    // The button is busy but cannot be seen, so its timer is not running.
    EXPECT_FALSE (busy.isTimerRunning());

    view.setVisible (true);
    // Once the view is visible and on the desktop, the busy button's timer starts.
    view.addToDesktop (0);
    EXPECT_TRUE (busy.isTimerRunning());

    // A hidden parent pauses the spinner; the button stays busy.
    view.setVisible (false);
    EXPECT_FALSE (busy.isTimerRunning());
    EXPECT_TRUE (busy.isSpinning());
    view.setVisible (true);
    EXPECT_TRUE (busy.isTimerRunning());

    // Hiding the button itself ends the busy state.
    busy.setVisible (false);
    EXPECT_FALSE (busy.isSpinning());
    busy.setVisible (true);
    // Shown again after hiding, the button is no longer busy, so its timer stays off.
    EXPECT_FALSE (busy.isTimerRunning());

    // The view is taken off the desktop before the fixture tears down.
    view.removeFromDesktop();
}
} // namespace
} // namespace sv::test
