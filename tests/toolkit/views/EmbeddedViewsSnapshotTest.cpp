// The embedded descriptions, built with the embedded fonts and icons and
// shown: the rendered views show the logo, the wordmark and the texts where
// the descriptions place them.
#include "tests/toolkit/support/ToolkitFixture.h"
#include "toolkit/views/FadingViewWindows.h"

namespace sv::test
{
namespace
{
const juce::Colour background (0xFF1D1734);

// Counts the pixels in area that matches accepts. The area is first clipped to the image, so a
// band reaching past an edge counts only the pixels inside it, and an area wholly outside the
// image counts 0.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> matches)
{
    auto count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;

    return count;
}

// Only an exact match with the backdrop counts as background, so anti-aliased edges and
// translucent text all count as drawn.
bool isBackground (juce::Colour c) { return c == background; }
bool isDrawn (juce::Colour c) { return ! isBackground (c); }
// Light text on the dark backdrop: all three channels must be above 160.
bool isWhiteish (juce::Colour c) { return c.getRed() > 160 && c.getGreen() > 160 && c.getBlue() > 160; }

class EmbeddedViewsSnapshotTest : public ToolkitTest
{
protected:
    // Builds every view of one embedded set. The version text is set before loadAllViews builds
    // the descriptions, which is how the relay footer comes to end with it. The main content
    // component is set before loading, so showView can place main views in content.
    void loadSet (const EmbeddedResources& set, const juce::String& version)
    {
        setEmbeddedResources (set);
        resources->loadResources();
        builder->setVersionText (version);
        builder->registerTypes();
        useFadingWindows (*views);
        useTestViews();
        // The size the host's Initial view is expected to render at.
        content.setSize (375, 518);
        ViewManager::setMainContentComponent (&content);
        views->loadAllViews();
    }

    juce::Image show (const juce::String& name)
    {
        // EXPECT rather than ASSERT, so the test goes on. An unknown name yields an invalid image,
        // which each caller stops on with ASSERT_TRUE (isValid()).
        auto* record = views->showView (name);
        EXPECT_NE (record, nullptr) << name;
        return record != nullptr ? render (*record->view) : juce::Image();
    }

    // Drawn pixels inside the rectangle, and none in a band around it.
    static void expectPlacedAt (const juce::Image& image, juce::Rectangle<int> area, const char* what, std::function<bool (juce::Colour)> matches = isDrawn)
    {
        // More than an eighth of the area must match. For the logo, 54 × 63 = 3402, and 3402 / 8 =
        // 425 in integer division, so at least 426 pixels.
        EXPECT_GT (countPixels (image, area, matches), area.getWidth() * area.getHeight() / 8) << what;

        // Four 4-pixel bands, each 2 pixels off one edge, must hold nothing but background. The
        // 2-pixel gap allows for anti-aliasing. For the logo {161, 24, 54, 63}, the band above
        // covers y 18 to 22 and the band below y 89 to 93. These bands use isDrawn whatever
        // matcher was passed.
        for (const auto& band : { area.withHeight (4).translated (0, -6), area.withY (area.getBottom() + 2).withHeight (4),
                                  area.withWidth (4).translated (-6, 0), area.withX (area.getRight() + 2).withWidth (4) })
            EXPECT_EQ (countPixels (image, band, isDrawn), 0) << what << " spills over " << band.toString();
    }

    static void expectLogoAndWordmark (const juce::Image& image)
    {
        // The same coordinates hold in every view checked. "Son" ends at x 159 and "Vella" starts
        // at x 166, so Son's right band (x 161 to 165) and Vella's left band (x 160 to 164) both
        // lie in the gap and check that it is empty.
        expectPlacedAt (image, { 161, 24, 54, 63 }, "logo");
        expectPlacedAt (image, { 98, 104, 61, 12 }, "Son", isWhiteish);
        expectPlacedAt (image, { 166, 104, 122, 12 }, "Vella", isWhiteish);

        // The logo's gradient: orange at its top right, blue at its bottom left.
        const auto orange = countPixels (image, { 195, 24, 20, 20 }, [] (juce::Colour c) { return c.getRed() > 200 && c.getBlue() < 120; });
        const auto blue = countPixels (image, { 161, 67, 20, 20 }, [] (juce::Colour c) { return c.getBlue() > 200 && c.getRed() < 120; });
        // Each corner of the logo's area, 20 by 20, needs only one pixel of its colour.
        EXPECT_GT (orange, 0);
        EXPECT_GT (blue, 0);
    }

    // Stands in as the main content component that main views are placed in.
    juce::Component content;
};

TEST_F (EmbeddedViewsSnapshotTest, HostViews)
{
    // The version string given here is the one the views receive as their version text.
    loadSet (hostResources(), "3.0.15");

    const auto initial = show ("Initial");
    ASSERT_TRUE (initial.isValid());
    EXPECT_EQ (initial.getBounds(), juce::Rectangle<int> (0, 0, 375, 518));
    // Opposite corners of the 375 by 518 view show the backdrop painted over its whole area.
    EXPECT_EQ (initial.getPixelAt (2, 2), background);
    EXPECT_EQ (initial.getPixelAt (372, 515), background);
    expectLogoAndWordmark (initial);
    // The two texts overlap: both at x 0..360, from y 160 to 197.
    EXPECT_GT (countPixels (initial, { 0, 160, 360, 37 }, isWhiteish), 200);
    // The gap between the wordmark, which ends at y 116, and the texts, which start at y 160,
    // stays empty.
    EXPECT_EQ (countPixels (initial, { 0, 120, 375, 36 }, isDrawn), 0);
    // From y 200 to the bottom edge (200 + 318 = 518) nothing is drawn.
    EXPECT_EQ (countPixels (initial, { 0, 200, 375, 318 }, isDrawn), 0);

    const auto failed = show ("Failed to load");
    ASSERT_TRUE (failed.isValid());
    expectLogoAndWordmark (failed);
    // The failure view's text runs much further down, from y 160 to y 360.
    EXPECT_GT (countPixels (failed, { 0, 160, 360, 200 }, isWhiteish), 1000);
    EXPECT_EQ (countPixels (failed, { 0, 120, 375, 36 }, isDrawn), 0);

    // A window view: showView returns its record with the window, and the view itself is rendered
    // at its described 580 by 320.
    auto* settings = views->showView ("Audio Settings");
    ASSERT_NE (settings, nullptr);
    ASSERT_NE (settings->window, nullptr);
    EXPECT_TRUE (settings->window->isVisible());
    const auto settingsImage = render (*settings->view);
    EXPECT_EQ (settingsImage.getBounds(), juce::Rectangle<int> (0, 0, 580, 320));
    EXPECT_EQ (settingsImage.getPixelAt (5, 5), background);
}

TEST_F (EmbeddedViewsSnapshotTest, RelayMainView)
{
    loadSet (relayResources(), "3.0.1");

    const auto main = show ("Main");
    ASSERT_TRUE (main.isValid());
    // The view keeps its described 375 by 300 even though the content component is 375 by 518.
    EXPECT_EQ (main.getBounds(), juce::Rectangle<int> (0, 0, 375, 300));
    expectLogoAndWordmark (main);

    const auto isGreen = [] (juce::Colour c) { return c.getGreen() > 150 && c.getRed() < 60; };
    // The icon must be green inside its 24 by 24 square, with nothing drawn in the bands around
    // it.
    expectPlacedAt (main, { 100, 140, 24, 24 }, "status icon", isGreen);
    EXPECT_GT (countPixels (main, { 134, 141, 130, 24 }, isWhiteish), 100);
    EXPECT_GT (countPixels (main, { 4, 182, 371, 75 }, isWhiteish), 500);
    // The footer is white at 0.6 opacity.
    EXPECT_GT (countPixels (main, { 4, 272, 371, 14 }, isDrawn), 50);
    // White blended at 0.6 opacity over the dark backdrop never reaches a red above 200, so the
    // footer is drawn yet none of it is solid white.
    EXPECT_EQ (countPixels (main, { 4, 272, 371, 14 }, [] (juce::Colour c) { return c.getRed() > 200; }), 0);
    // The last 12 rows, y 288 to 300, stay empty.
    EXPECT_EQ (countPixels (main, { 0, 288, 375, 12 }, isDrawn), 0);

    // The footer is the last component the Main view holds. The dynamic_cast yields null if it is
    // no Label, which the ASSERT catches.
    auto* footer = dynamic_cast<juce::Label*> (views->findView ("Main")->view->components.back().get());
    ASSERT_NE (footer, nullptr);
    EXPECT_TRUE (footer->getText().endsWith ("3.0.1"));
}
} // namespace
} // namespace sv::test
