/*
 * Tests the Text and SVG types that registerTypes installs. A Text description becomes a Label
 * whose colour, font, justification, text and visibility follow its keys. An SVG description makes
 * no component; it appends an item to the view's item list, which the view paints with the item's
 * drawable, colour and optional gradient. Pixel tests render the whole view over black and read
 * single pixels in view coordinates, so each icon is stored before the builds that use it.
 */
#include "tests/toolkit/support/ToolkitFixture.h"
#include "toolkit/components/SvgComponent.h"

namespace sv::test
{
namespace
{
class TextComponentTest : public ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        builder->registerTypes();
        // Replaces '<version>' in Text values; only the lowercase form is replaced.
        builder->setVersionText ("3.0.15");
        addStyle ("{'Global': {'PrimaryTextColor': '#FFFFFF'}}");
    }

    juce::Label* text (const juce::String& keys)
    {
        return dynamic_cast<juce::Label*> (build ("{'Type': 'Text', " + keys + "}"));
    }

    // Reads the label's text colour after all of its keys have been applied.
    juce::uint32 colourOf (const juce::String& keys) { return text (keys)->findColour (juce::Label::textColourId).getARGB(); }
};

TEST_F (TextComponentTest, ColourKeysApplyInOrderAndDarkeningLast)
{
    struct Case { const char* keys; juce::uint32 argb; };
    const Case cases[] = {
        { "'Name': 'n'", 0x00000000 },                                     // no colour: transparent
        { "'Opacity': 0.6", 0x99000000 },                                  // black at that alpha
        { "'Color': '#FFFFFF', 'Opacity': 0.6", 0x99FFFFFF },
        { "'Opacity': 0.6, 'Color': '#FFFFFF'", 0xFFFFFFFF },              // the colour replaces the alpha
        { "'Color': 'primarytextcolor', 'Opacity': 7", 0xFFFFFFFF },
        { "'Color': '#FFFFFF', 'Opacity': -1", 0x00FFFFFF },
        { "'Color-Darker': 1, 'Color': '#FFFFFF'", 0xFF7F7F7F },           // wherever it stands
        { "'Color': '#FF8040', 'Color-Darker': 3, 'Color-Darker': 0", 0xFFFF8040 },
        { "'Color': '#FFFFFF', 'Color-Darker': -1", 0xFFFFFFFF },          // below 0 darkens nothing
        { "'Color': '#FFFFFF', 'Color-Darker': -0.5", 0xFFFFFFFF },
        { "'Color': '#FFFFFF', 'Color-Darker': 1e300", 0xFF000000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (colourOf (c.keys), c.argb) << c.keys;
}

TEST_F (TextComponentTest, TextNameJustificationAndVisibility)
{
    // Justification names match in any case, and 'Left' means centred-left. Only the text 'false',
    // in any case, hides a label; 'no' leaves it shown.
    auto* label = text ("'Name': 'Setup', 'Text': 'v<version> <VERSION>', 'Justification': 'centered'");
    EXPECT_EQ (label->getName(), "Text.Setup");
    EXPECT_EQ (label->getText(), "v3.0.15 <VERSION>");
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    EXPECT_TRUE (label->isVisible());
    EXPECT_FALSE (label->isEditable());
    EXPECT_EQ (label->getParentComponent(), view.get());

    EXPECT_EQ (text ("'Justification': 'Right'")->getJustificationType(), juce::Justification::right);
    EXPECT_EQ (text ("'Justification': 'Left'")->getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (text ("'Text': 'x'")->getName(), "Text.");
    EXPECT_FALSE (text ("'Visible': 'FALSE'")->isVisible());
    EXPECT_TRUE (text ("'Visible': 'no'")->isVisible());
    EXPECT_EQ (text ("'X': 4, 'Y': 5, 'Width': 60, 'Height': 7")->getBounds(), juce::Rectangle<int> (4, 5, 60, 7));
}

// Font-Height defaults to 14 and is clamped into 0.1..10000, so 0.01 and -3 give 0.1 and 20000
// gives 10000. The kerning and weight rows fix the values the builder produces when those keys are
// combined.
TEST_F (TextComponentTest, FontKeys)
{
    struct Case { const char* keys; float height; float kerning; };
    const Case cases[] = {
        { "'Font-Height': 20, 'Font-Kerning': 2", 20.0f, 0.4f },
        { "'Font-Kerning': 2.8", 14.0f, 0.5f },
        { "'Font-Height': 0.01", 0.1f, 0.0f },
        { "'Font-Height': 20000", 10000.0f, 0.0f },
        { "'Font-Height': -3", 0.1f, 0.0f },
        { "'Font-Weight': 900", 0.1f, 0.0f },
        { "'Font-Height': 18, 'Font-Weight': 900", 18.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto font = text (c.keys)->getFont();
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << c.keys;
        EXPECT_NEAR (font.getExtraKerningFactor(), c.kerning, 1.0e-6) << c.keys;
    }
}

TEST_F (TextComponentTest, LabelsUseTheBookFaceAndFontWeightTheMediumFace)
{
    for (const auto* name : { "AvenirBook", "AvenirMedium" })
    {
        auto size = 0;
        const auto* data = hostResources().getNamedResource ((juce::String (name) + "_otf").toRawUTF8(), size);
        ASSERT_NE (data, nullptr) << name;
        // Registered from the host's embedded bytes under the stem of each resource name.
        resources->addFont (name, data, (size_t) size);
    }

    // The two faces share a family name; each label holds its own typeface.
    const auto book = resources->getFont ("AvenirBook").getTypefacePtr();
    // Different pointers prove that two separate faces were loaded, not one face found twice.
    const auto medium = resources->getFont ("AvenirMedium").getTypefacePtr();
    ASSERT_NE (book, nullptr);
    ASSERT_NE (medium, book);
    EXPECT_NE (resources->getFont ("AvenirBook").getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_NE (resources->getFont ("AvenirMedium").getTypefaceStyle(), resources->getFont ("AvenirBook").getTypefaceStyle());

    const juce::String keys ("'Text': 'Hamburgefonstiv', 'Color': '#FFFFFF', 'Width': 300, 'Height': 40, 'Font-Height': 28");
    auto* plain = text (keys);
    auto* weighted = text (keys + ", 'Font-Weight': 500");
    EXPECT_EQ (plain->getFont().getTypefacePtr(), book);
    EXPECT_EQ (weighted->getFont().getTypefacePtr(), medium);
    EXPECT_EQ (text ("'Font-Weight': 500, 'Name': 'x'")->getFont().getTypefacePtr(), medium) << "wherever the key stands";

    // The same text set in the medium face covers more pixels.
    const auto ink = [] (juce::Component& label)
    {
        const auto image = render (label);
        juce::int64 sum = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getAlpha();

        return sum;
    };

    // The ink total is the sum of alpha over the rendered label, so heavier strokes give a larger
    // total.
    const auto bookInk = ink (*plain);
    EXPECT_GT (bookInk, 0);
    // The medium face must exceed the book face by more than a twentieth, that is 5 percent.
    EXPECT_GT (ink (*weighted), bookInk + bookInk / 20);
}

// A label built into a parent that is not the view still belongs to the view and is appended at
// the end of its component list.
TEST_F (TextComponentTest, TextInsideAParentIsOwnedByTheView)
{
    juce::Component parent;
    auto* label = builder->createComponent (view.get(), &parent, object ("{'Type': 'Text', 'Name': 'In'}"));
    EXPECT_EQ (label->getParentComponent(), &parent);
    EXPECT_EQ (view->components.back().get(), label);
    // Resetting the view here destroys the label while its parent still exists.
    view.reset();
}

class SvgComponentTest : public ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        builder->registerTypes();
        builder->storeIcon ("Square", squareIcon());
        // A 10x10 view box with a rectangle over only its left half, used to show how a narrow
        // outline is fitted.
        const char* half = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="5" height="10"/></svg>)";
        builder->storeIcon ("Half", juce::Drawable::createFromImageData (half, std::strlen (half)));
        // Black, so any unpainted pixel reads as black.
        view->backgroundColour = juce::Colours::black;
    }

    // Renders the whole view again for each pixel read.
    juce::Colour pixel (int x, int y) { return render (*view).getPixelAt (x, y); }
};

// An SVG build returns nullptr and adds no component. Each item holds its file name, the drawable
// found by exact name (null for 'square'), its bounds and its colour, which is 0 when absent. The
// item also records whether a Gradient key exists, even an empty one.
TEST_F (SvgComponentTest, EntriesBecomeItemsAndNoComponent)
{
    EXPECT_EQ (build ("{'Type': 'SVG', 'File': 'Square', 'Color': '#FF0000', 'Gradient': {'Color': []}, 'X': 1, 'Y': 2, 'Width': 3, 'Height': 4, 'Name': 'x'}"), nullptr);
    EXPECT_EQ (build ("{'Type': 'SVG', 'File': 'square'}"), nullptr);
    EXPECT_TRUE (view->components.empty());

    ASSERT_EQ (view->items.size(), 2u);
    EXPECT_EQ (view->items[0].fileName, "Square");
    EXPECT_EQ (view->items[0].drawable, builder->getDrawable ("Square"));
    EXPECT_EQ (view->items[0].bounds, juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_EQ (view->items[0].colour.getARGB(), 0xFFFF0000);
    EXPECT_TRUE (view->items[0].hasGradient);
    EXPECT_EQ (view->items[1].drawable, nullptr);
    EXPECT_EQ (view->items[1].colour.getARGB(), 0u);
}

// Stops come from every array property of the gradient object, whatever its key. A missing colour
// is transparent, a percentage is clamped into 0..1, and a stop without a percentage lands at
// position 0. Entries that are not objects, and gradients that are not objects, add nothing.
TEST_F (SvgComponentTest, GradientStops)
{
    struct Case { const char* gradient; juce::Array<double> positions; juce::Array<juce::uint32> colours; };
    const Case cases[] = {
        { "{'Color': [{'Color': 'FF8A28', 'Percentage': 0}, {'Color': '#2DA6F4', 'Percentage': 1}]}", { 0.0, 1.0 }, { 0xFFFF8A28, 0xFF2DA6F4 } },
        { "{'Any': [{'Color': '#000001', 'Percentage': 0.5}, {'Percentage': 1}]}", { 0.5, 1.0 }, { 0xFF000001, 0x00000000 } },
        // A stop without a position replaces the first stop.
        { "{'Color': [{'Color': '#000001', 'Percentage': 0}, {'Color': '#000002', 'Percentage': 1}, {'Color': '#000003'}]}", { 0.0, 1.0 }, { 0xFF000003, 0xFF000002 } },
        { "{'Color': [{'Color': '#80102030', 'Percentage': 1.5}]}", { 1.0 }, { 0x80102030 } },
        { "{'Color': 'nope', 'More': [1, 'x', null]}", {}, {} },
        { "[1, 2]", {}, {} },
    };

    for (const auto& c : cases)
    {
        const auto gradient = parseGradient (json (c.gradient));
        ASSERT_EQ (gradient.getNumColours(), c.positions.size()) << c.gradient;

        for (int i = 0; i < c.positions.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (gradient.getColourPosition (i), c.positions[i]) << c.gradient;
            EXPECT_EQ (gradient.getColour (i).getARGB(), c.colours[i]) << c.gradient;
        }
    }
}

TEST_F (SvgComponentTest, ItemIsFilledWithItsColourInItsBounds)
{
    build ("{'Type': 'SVG', 'File': 'Square', 'Color': '#FF0000', 'X': 10, 'Y': 20, 'Width': 30, 'Height': 30}");
    build ("{'Type': 'SVG', 'File': 'Square', 'Color': '#00FF00', 'X': 100, 'Y': 20, 'Width': 30, 'Height': 30}");
    // The icon's view box is stretched onto the box, so the square fills it.
    build ("{'Type': 'SVG', 'File': 'Square', 'Color': '#0000FF', 'X': 200, 'Y': 0, 'Width': 100, 'Height': 20}");
    // An outline narrower than its view box is then fitted, proportions kept, centred.
    build ("{'Type': 'SVG', 'File': 'Half', 'Color': '#FFFF00', 'X': 300, 'Y': 100, 'Width': 40, 'Height': 40}");
    // A name with no stored icon draws nothing, even across the whole view.
    build ("{'Type': 'SVG', 'File': 'Missing', 'Color': '#FFFFFF', 'X': 0, 'Y': 0, 'Width': 400, 'Height': 300}");

    // The Half icon stretched onto 40x40 is 20 wide and is then centred, so it covers x 310 to
    // 330: 312 and 328 are yellow, 305 and 335 black.
    EXPECT_EQ (pixel (25, 35), juce::Colours::red);
    EXPECT_EQ (pixel (115, 35), juce::Colour (0xFF00FF00));
    EXPECT_EQ (pixel (5, 35), juce::Colours::black);
    EXPECT_EQ (pixel (45, 35), juce::Colours::black);
    EXPECT_EQ (pixel (202, 10), juce::Colours::blue);
    EXPECT_EQ (pixel (297, 10), juce::Colours::blue);
    EXPECT_EQ (pixel (302, 10), juce::Colours::black);

    EXPECT_EQ (pixel (305, 120), juce::Colours::black);
    EXPECT_EQ (pixel (312, 120), juce::Colours::yellow);
    EXPECT_EQ (pixel (328, 120), juce::Colours::yellow);
    EXPECT_EQ (pixel (335, 120), juce::Colours::black);
}

// The bottom square is the 54x54 square on the box's bottom edge, rows 33 to 87 of the 63-high
// box, so the gradient runs from (215, 33) to (161, 87).
TEST_F (SvgComponentTest, GradientRunsFromTopRightToBottomLeftOfTheBottomSquare)
{
    build ("{'Type': 'SVG', 'File': 'Square', 'Color': '#FFFFFF', 'X': 161, 'Y': 24, 'Width': 54, 'Height': 63,"
           " 'Gradient': {'Color': [{'Color': 'FF0000', 'Percentage': 0}, {'Color': '0000FF', 'Percentage': 1}]}}");
    auto image = render (*view);

    // The stretched square already fills the rectangle, so fitting keeps it.
    const auto topRight = image.getPixelAt (214, 33);
    const auto bottomLeft = image.getPixelAt (161, 82);
    EXPECT_GT (topRight.getRed(), 240);
    EXPECT_LT (topRight.getBlue(), 15);
    EXPECT_GT (bottomLeft.getBlue(), 230);
    EXPECT_LT (bottomLeft.getRed(), 25);

    // Along the gradient's line from (215, 33) to (161, 87) the mid-point is half way.
    const auto middle = image.getPixelAt (188, 60);
    // (170, 42) lies 18 pixels up and left of (188, 60), at a right angle to the line's direction
    // (-54, 54), so it sits at the same gradient position.
    EXPECT_NEAR (middle.getRed(), 128, 12);
    EXPECT_NEAR (middle.getBlue(), 128, 12);
    // Points on a line across the gradient share its colour.
    EXPECT_NEAR (image.getPixelAt (170, 42).getRed(), middle.getRed(), 4);
}

// A single stop colours the whole item. A Gradient given as text adds no stops, and the item then
// paints nothing, leaving the background black.
TEST_F (SvgComponentTest, GradientsWithFewStops)
{
    build ("{'Type': 'SVG', 'File': 'Square', 'Color': '#FFFFFF', 'X': 0, 'Y': 0, 'Width': 20, 'Height': 20, 'Gradient': {'Color': [{'Color': 'FF0000', 'Percentage': 0.3}]}}");
    build ("{'Type': 'SVG', 'File': 'Square', 'Color': '#FFFFFF', 'X': 50, 'Y': 0, 'Width': 20, 'Height': 20, 'Gradient': 'none'}");

    EXPECT_EQ (pixel (10, 10), juce::Colours::red);
    EXPECT_EQ (pixel (60, 10), juce::Colours::black);
}

TEST_F (SvgComponentTest, ItemsInAContainerPaintBeneathItInViewCoordinates)
{
    // An opaque container with an item nested in it at view coordinates
    // (10, 10), outside it, and one that the container covers.
    build ("{'Type': 'Container', 'Name': 'Panel', 'Color': '#0000FF', 'X': 100, 'Y': 100, 'Width': 100, 'Height': 100,"
           " 'Component': [{'Type': 'SVG', 'File': 'Square', 'Color': '#FF0000', 'X': 10, 'Y': 10, 'Width': 20, 'Height': 20},"
           "               {'Type': 'SVG', 'File': 'Square', 'Color': '#FF0000', 'X': 140, 'Y': 140, 'Width': 20, 'Height': 20}]}");

    // Nested SVG entries become items of the view, not children of the container, and keep view
    // coordinates. They paint beneath the view's components, so the opaque container hides the
    // item at (140, 140).
    ASSERT_EQ (view->items.size(), 2u);
    ASSERT_NE (view->findComponent ("Panel"), nullptr);
    EXPECT_EQ (pixel (20, 20), juce::Colours::red);
    EXPECT_EQ (pixel (120, 120).getARGB(), 0xFF0000E7u) << "nothing at the container's offset";
    EXPECT_EQ (pixel (150, 150).getARGB(), 0xFF0000E7u) << "the covered item lies beneath the container";
    EXPECT_EQ (pixel (205, 150), juce::Colours::black);
}
} // namespace
} // namespace sv::test
