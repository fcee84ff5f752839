// The icons and fonts that both deliverables embed, checked as files: each
// must load the way the toolkit loads it and draw something.
#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
namespace
{
// Root of the resource tree that holds the Host, Relay and Fonts folders; every path below is
// relative to it.
const juce::File resources (test::paths::resources());

// Stems of exactly the SVG files the host's icon folder must hold; the first test compares the
// folder listing with these names plus '.svg'.
const juce::StringArray hostIcons {
    "Add", "ArrowDown", "ArrowUp", "Camera", "Chat", "Check", "Community", "Cursor", "CursorHand", "Glass",
    "Help", "Hub", "InfoIcon", "Lock", "LogoShield", "Loop", "Menu", "Metronome", "MyStudio", "Notification",
    "Option", "Pause", "Play", "Projects", "Record", "Redo", "Rename", "SampleLibrary", "Settings", "Son",
    "SonvellaLogo", "SonvellaLogoText", "Stop", "Studio", "Support", "Undo", "Unlock", "Vella", "X",
};

// The relay's set is the host's set plus one icon, so a stem added to hostIcons must appear in
// both folders.
juce::StringArray relayIcons()
{
    auto names = hostIcons;
    names.add ("CheckCircle");
    return names;
}

/** The icon's outline, mapped onto the rectangle and filled with one colour,
    as a view paints its SVG items. */
juce::Image paintOutline (const juce::Drawable& icon, juce::Rectangle<int> area, juce::Point<int> imageSize)
{
    // Works on a copy, so setting the bounding box leaves the caller's drawable unchanged.
    auto copy = icon.createCopy();
    // Only a composite has a bounding box to set; any other drawable yields an empty image, which
    // inkBounds reports as empty bounds.
    auto* composite = dynamic_cast<juce::DrawableComposite*> (copy.get());

    if (composite == nullptr)
        return {};

    // Setting the bounding box first maps the icon's view box onto the area, so the outline comes
    // out in area coordinates.
    composite->setBoundingBox (area.toFloat());
    auto outline = composite->getOutlineAsPath();
    const auto bounds = area.toFloat();
    // The outline is then fitted again, with proportions kept and centred, so a shape narrower
    // than its view box ends up centred rather than stretched.
    outline.applyTransform (outline.getTransformToScaleToFit (bounds, true, juce::Justification::centred));

    // Cleared to transparent and filled in one flat colour, so any cut-out shows only if it is a
    // hole in the path itself.
    juce::Image image (juce::Image::ARGB, imageSize.x, imageSize.y, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.fillPath (outline);
    return image;
}

/** The bounds of the pixels that are not transparent. */
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    // A pixel counts as ink only above half alpha, so faint antialiased edges do not widen the
    // result. Each pixel adds a 1x1 rectangle, the bounds are their union, and an image with no
    // ink gives an empty rectangle.
    juce::RectangleList<int> ink;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 127)
                ink.addWithoutMerging ({ x, y, 1, 1 });

    return ink.getBounds();
}

TEST (ArtworkTest, EachDeliverableHasExactlyItsIconsAndEachLoadsAndDraws)
{
    const struct { const char* folder; juce::StringArray names; } sets[] = {
        { "Host/Icons", hostIcons },
        { "Relay/Icons", relayIcons() },
    };

    for (const auto& set : sets)
    {
        const auto folder = resources.getChildFile (set.folder);
        juce::StringArray found;

        // The listing is recursive and includes files only, so a stray file in a subfolder also
        // breaks the match.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            found.add (entry.getFile().getFileName());

        // Both lists are sorted with case counting, so the comparison ignores order but not letter
        // case.
        found.sort (false);
        juce::StringArray expected;

        for (const auto& name : set.names)
            expected.add (name + ".svg");

        expected.sort (false);
        EXPECT_EQ (found, expected) << set.folder;

        for (const auto& name : set.names)
        {
            SCOPED_TRACE ((juce::String (set.folder) + "/" + name).toStdString());
            const auto file = folder.getChildFile (name + ".svg");

            // The two ways the toolkit reads an icon: a file from the resource
            // folder, and embedded bytes.
            auto xml = juce::XmlDocument (file).getDocumentElementIfTagMatches ("svg");
            // An ASSERT here ends the whole test at the first unreadable icon, not just this icon.
            ASSERT_NE (xml, nullptr);
            EXPECT_NE (juce::Drawable::createFromSVG (*xml), nullptr);

            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            auto icon = juce::Drawable::createFromImageData (bytes.getData(), bytes.getSize());
            ASSERT_NE (icon, nullptr);

            juce::Image drawn (juce::Image::ARGB, 48, 48, true);
            {
                // Scoped so that the Graphics context is gone before inkBounds reads the image.
                juce::Graphics g (drawn);
                icon->drawWithin (g, { 0.0f, 0.0f, 48.0f, 48.0f }, juce::RectanglePlacement::centred, 1.0f);
            }
            EXPECT_FALSE (inkBounds (drawn).isEmpty()) << "drawn with its own colours";

            // Fills the outline into a 40x40 box inset by 4. The ink's bounding box must cover at
            // least 200 of the box's 1600 pixels, for example 10 by 20, so a dot or a hairline
            // fails.
            const auto ink = inkBounds (paintOutline (*icon, { 4, 4, 40, 40 }, { 48, 48 }));
            EXPECT_GE (ink.getWidth() * ink.getHeight(), 200) << "outline filled as a view paints it";
        }
    }
}

// Each shape is filled at its view rectangle on a 375x300 canvas. All four ink edges must land
// within a pixel of the rectangle's edges, so the outline's proportions must match the
// rectangle's, since fitting keeps proportions.
TEST (ArtworkTest, LogoAndWordmarkFillThePlacesTheViewsGiveThem)
{
    // Where the host's and the relay's views place them.
    const struct { const char* name; juce::Rectangle<int> area; } cases[] = {
        { "LogoShield", { 161, 24, 54, 63 } },
        { "Son", { 98, 104, 61, 12 } },
        { "Vella", { 166, 104, 122, 12 } },
    };

    // Both folders are checked, so the two deliverables' copies must agree.
    for (const auto& folder : { "Host/Icons", "Relay/Icons" })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (folder) + "/" + c.name);
            auto icon = juce::Drawable::createFromImageFile (resources.getChildFile (folder).getChildFile (juce::String (c.name) + ".svg"));
            ASSERT_NE (icon, nullptr);

            const auto ink = inkBounds (paintOutline (*icon, c.area, { 375, 300 }));
            EXPECT_NEAR (ink.getX(), c.area.getX(), 1);
            EXPECT_NEAR (ink.getY(), c.area.getY(), 1);
            EXPECT_NEAR (ink.getRight(), c.area.getRight(), 1);
            EXPECT_NEAR (ink.getBottom(), c.area.getBottom(), 1);
        }
}

TEST (ArtworkTest, TheLogoKeepsItsCutOutWhenItsOutlineIsFilledAsOne)
{
    auto icon = juce::Drawable::createFromImageFile (resources.getChildFile ("Host/Icons/LogoShield.svg"));
    ASSERT_NE (icon, nullptr);

    // Filled at the logo's own 54x63 size, so the probe points are in logo pixels. Each probe
    // expects exactly 0 or 255, so every point must sit clear of any antialiased edge.
    const auto image = paintOutline (*icon, { 0, 0, 54, 63 }, { 54, 63 });
    EXPECT_EQ (image.getPixelAt (27, 29).getAlpha(), 0) << "inside the middle bar";
    EXPECT_EQ (image.getPixelAt (27, 5).getAlpha(), 255) << "above the bars";
    EXPECT_EQ (image.getPixelAt (30, 29).getAlpha(), 255) << "between two bars";
}

TEST (ArtworkTest, FontsAreShippableOpenTypeCffFacesThatDrawText)
{
    // The licence text must ship next to the faces.
    EXPECT_TRUE (resources.getChildFile ("Fonts/LICENSE-fonts.txt").existsAsFile());

    for (const auto& name : { "AvenirBook", "AvenirMedium", "AvenirRoman" })
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (resources.getChildFile ("Fonts").getChildFile (juce::String (name) + ".otf").loadFileAsData (bytes));
        // The four-byte tag read next must exist; 'OTTO' is the OpenType tag for CFF outlines, as
        // opposed to TrueType ones.
        ASSERT_GT (bytes.getSize(), 4u);
        EXPECT_EQ (juce::String::createStringFromData (bytes.getData(), 4), "OTTO") << "CFF outlines";

        // Loads the face from memory, the way embedded font bytes are loaded. A positive width and
        // a non-empty glyph path together show that the face maps characters and has outlines.
        auto typeface = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
        ASSERT_NE (typeface, nullptr);
        const juce::Font font (typeface);
        EXPECT_GT (font.getStringWidthFloat ("Audio Settings"), 0.0f);

        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "Sonvella", 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        EXPECT_FALSE (outline.isEmpty());
    }
}
} // namespace
} // namespace sv
