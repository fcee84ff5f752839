#include "tests/support/BuildPaths.h"
#include "tests/support/TestEnvironment.h"
#include "tests/toolkit/support/ToolkitFixture.h"
#include "toolkit/resources/JsonText.h"
#include "toolkit/widgets/ContainerComponent.h"
#include "toolkit/widgets/LoadingSpinner.h"
#include "toolkit/widgets/RoundedRectPath.h"

#include <algorithm>

namespace sv::test
{
namespace
{
const juce::File descriptions (paths::componentDescriptions());

// PanelBlue (#2040FF) with each channel scaled by 0.9090909, truncated.
constexpr juce::uint32 dimmedBlue = 0xFF1D3AE7;

/** The views of the descriptions folder, loaded as a deliverable loads its
    resource folder: styles, icons, then every view. */
class ContainerTest : public ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        loadResourceFolder (descriptions);
    }

    ViewComponent& viewNamed (const juce::String& name)
    {
        auto* record = views->findView (name);
        EXPECT_NE (record, nullptr) << name;
        return *record->view;
    }

    template <typename Type>
    Type* part (ViewComponent& v, const juce::String& name)
    {
        auto* found = dynamic_cast<Type*> (v.findComponent (name));
        EXPECT_NE (found, nullptr) << name;
        return found;
    }

    static bool ownedBy (const ViewComponent& v, const juce::Component* component)
    {
        return std::any_of (v.components.begin(), v.components.end(), [component] (const auto& owned) { return owned.get() == component; });
    }
};

// A child that paints itself opaque, to show what the container draws over it.
struct Filler final : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
};

TEST_F (ContainerTest, FillIsDimmedAndLiesOverTheChildren)
{
    auto& v = viewNamed ("Panels");
    auto* veil = part<ContainerComponent> (v, "Veil");
    EXPECT_EQ (veil->getName(), "Container.Veil");
    EXPECT_EQ (veil->fillColour.getARGB(), 0x12FFFFFFu);

    Filler filler;
    filler.setBounds (0, 0, 50, 60);
    veil->addAndMakeVisible (filler);

    const auto image = render (v);
    // 0x12E7E7E7 over black, and over the red child.
    const auto overBlack = image.getPixelAt (90, 40);
    const auto overChild = image.getPixelAt (30, 40);
    EXPECT_NEAR (overBlack.getRed(), 231 * 18 / 255, 1);
    EXPECT_EQ (overBlack.getRed(), overBlack.getBlue());
    EXPECT_NEAR (overChild.getRed(), (255 * (255 - 18) + 231 * 18) / 255, 1);
    EXPECT_NEAR (overChild.getGreen(), 231 * 18 / 255, 1);
}

TEST_F (ContainerTest, BandLiesUnderTheFillAndTheOutlineRunsOnePixelInside)
{
    const auto image = render (viewNamed ("Panels"));
    const auto at = [&image] (int x, int y) { return image.getPixelAt (x, y).getARGB(); };

    // "Solid" (130, 10, 100 x 60): its opaque fill hides the band.
    EXPECT_EQ (at (180, 15), dimmedBlue);
    EXPECT_EQ (at (180, 50), dimmedBlue);

    // The outline is centred on x = 0 and x = w - 1: half of it falls on the
    // fill, half on the pixel beyond the right edge of the fill.
    const auto left = image.getPixelAt (130, 40);
    EXPECT_NEAR (left.getRed(), (255 + 0x1D) / 2, 2);
    EXPECT_NEAR (left.getBlue(), 0xE7 / 2, 2);
    const auto right = image.getPixelAt (229, 40);
    EXPECT_NEAR (right.getRed(), 128, 2);
    EXPECT_EQ (right.getBlue(), 0);
    const auto top = image.getPixelAt (180, 10);
    EXPECT_NEAR (top.getRed(), (255 + 0x1D) / 2, 2);
    EXPECT_EQ (at (230, 40), 0xFF000000u);
    EXPECT_EQ (at (180, 70), 0xFF000000u);

    // "Band": transparent fill, band at opacity 2 (full) over the top 19 rows.
    EXPECT_EQ (at (300, 12), 0xFF00FF00u);
    EXPECT_EQ (at (300, 28), 0xFF00FF00u);
    EXPECT_EQ (at (300, 40), 0xFF000000u);

    // At opacity 0 the band is not seen, and without colour keys nothing is.
    for (const auto& point : { juce::Point<int> (300, 85), juce::Point<int> (60, 85), juce::Point<int> (10, 80), juce::Point<int> (60, 110) })
        EXPECT_EQ (at (point.x, point.y), 0xFF000000u) << point.toString();
}

TEST_F (ContainerTest, GroupFlagsRoundOnlyTheOuterCornersOfTheGroup)
{
    auto& v = viewNamed ("Panels");
    auto* first = part<ContainerComponent> (v, "First");
    auto* middle = part<ContainerComponent> (v, "Middle");
    auto* last = part<ContainerComponent> (v, "Last");
    auto* lone = part<ContainerComponent> (v, "Lone");
    EXPECT_EQ (first->group, "Tabs");
    EXPECT_TRUE (lone->group.isEmpty());
    EXPECT_EQ (lone->borderRadius, 20.0f);

    // The view loading's group layout has ordered the members by x.
    EXPECT_TRUE (first->firstInGroup && ! first->lastInGroup);
    EXPECT_TRUE (! middle->firstInGroup && ! middle->lastInGroup);
    EXPECT_TRUE (! last->firstInGroup && last->lastInGroup);
    EXPECT_TRUE (lone->firstInGroup && lone->lastInGroup);

    const auto image = render (v);

    struct Case { ContainerComponent* container; bool topLeft, topRight, bottomRight, bottomLeft; };
    const Case cases[] = {
        { lone, true, true, true, true },
        { first, true, false, false, true },
        { middle, false, false, false, false },
        { last, false, true, true, false },
    };

    for (const auto& c : cases)
    {
        // Three pixels in from each corner of the painted rectangle (w - 1 by
        // h - 1): outside the quarter circle of radius 20, inside the rectangle.
        const auto box = c.container->getBounds();
        const juce::Point<int> corners[] = { { box.getX() + 3, box.getY() + 3 },
                                             { box.getRight() - 5, box.getY() + 3 },
                                             { box.getRight() - 5, box.getBottom() - 5 },
                                             { box.getX() + 3, box.getBottom() - 5 } };
        const bool rounded[] = { c.topLeft, c.topRight, c.bottomRight, c.bottomLeft };

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (image.getPixelAt (corners[i].x, corners[i].y).getARGB(), rounded[i] ? 0xFF000000u : dimmedBlue)
                << c.container->getName() << " corner " << i;

        EXPECT_EQ (image.getPixelAt (box.getCentreX(), box.getCentreY()).getARGB(), dimmedBlue) << c.container->getName();
    }
}

TEST_F (ContainerTest, BandCornersFollowTheGroupFlagsAndItsBottomStaysSquare)
{
    // The band alone (transparent fill) of a last member: top-left square,
    // top-right rounded, bottom corners square.
    auto* last = part<ContainerComponent> (viewNamed ("Panels"), "Last");
    last->fillColour = juce::Colours::transparentBlack;
    last->firstInGroup = false;

    const auto image = render (*last);
    EXPECT_EQ (image.getPixelAt (3, 3).getARGB(), 0xFF00FF00u);
    EXPECT_EQ (image.getPixelAt (95, 3).getARGB(), 0u);
    EXPECT_EQ (image.getPixelAt (95, 27).getARGB(), 0xFF00FF00u);
    EXPECT_EQ (image.getPixelAt (3, 27).getARGB(), 0xFF00FF00u);
    EXPECT_EQ (image.getPixelAt (50, 31).getARGB(), 0u);
}

TEST_F (ContainerTest, NestedEntriesAreBuiltInsideAndOwnedByTheView)
{
    auto& v = viewNamed ("Nesting");
    auto* outer = part<ContainerComponent> (v, "Outer");
    auto* inside = part<juce::Label> (v, "Inside");
    auto* busy = part<LoadingSpinner> (v, "Busy");
    auto* inner = part<ContainerComponent> (v, "Inner");
    auto* innerBusy = part<LoadingSpinner> (v, "InnerBusy");
    ASSERT_TRUE (outer != nullptr && inside != nullptr && busy != nullptr && inner != nullptr && innerBusy != nullptr);

    EXPECT_EQ (inside->getParentComponent(), outer);
    EXPECT_EQ (busy->getParentComponent(), outer);
    EXPECT_EQ (busy->getBounds(), juce::Rectangle<int> (10, 40, 30, 30));
    EXPECT_EQ (innerBusy->getParentComponent(), inner);

    // A container inside a container is the view's own, in view coordinates,
    // and lies under the container that holds it in the description.
    EXPECT_EQ (inner->getParentComponent(), &v);
    EXPECT_EQ (inner->getBounds(), juce::Rectangle<int> (300, 20, 50, 50));
    EXPECT_LT (v.getIndexOfChildComponent (inner), v.getIndexOfChildComponent (outer));
    EXPECT_TRUE (inner->isVisible() && outer->isVisible());

    for (auto* component : { (juce::Component*) outer, (juce::Component*) inside, (juce::Component*) busy,
                             (juce::Component*) inner, (juce::Component*) innerBusy })
        EXPECT_TRUE (ownedBy (v, component)) << component->getName();

    EXPECT_EQ (v.components.size(), 6u);
    ASSERT_EQ (v.items.size(), 1u);
    ASSERT_EQ (v.anchors.size(), 1u);
    EXPECT_EQ (v.anchors[0].component, outer);

    // Built straight into the view, a container returns nothing; the view has it.
    EXPECT_EQ (build ("{'Type': 'Container', 'Name': 'Direct'}"), nullptr);
    EXPECT_EQ (view->components.size(), 1u);
    EXPECT_EQ (view->components[0]->getParentComponent(), view.get());
    EXPECT_EQ (builder->createComponent (nullptr, nullptr, object ("{'Type': 'Container'}")), nullptr);
}

TEST_F (ContainerTest, SpinnersAreBuiltHiddenWithTheirTimerStopped)
{
    auto& v = viewNamed ("Nesting");

    struct Case { const char* name; juce::Component* parent; juce::uint32 argb; };
    const Case cases[] = {
        { "Busy", v.findComponent ("Outer"), 0x80FF8000 },
        { "InnerBusy", v.findComponent ("Inner"), 0x00000000 },
        { "Loose", &v, 0xFFFF0000 },
    };

    for (const auto& c : cases)
    {
        auto* spinner = part<LoadingSpinner> (v, c.name);
        ASSERT_NE (spinner, nullptr);
        EXPECT_EQ (spinner->getName(), juce::String ("LoadingSpinner.") + c.name);
        EXPECT_EQ (spinner->getParentComponent(), c.parent) << c.name;
        EXPECT_FALSE (spinner->isVisible()) << c.name;
        EXPECT_FALSE (spinner->isTimerRunning()) << c.name;
        EXPECT_EQ (spinner->colour.getARGB(), c.argb) << c.name;
    }

    // Returned to the caller from a direct build.
    auto* direct = dynamic_cast<LoadingSpinner*> (build ("{'Type': 'LoadingSpinner', 'Name': 'Direct', 'Width': 8}"));
    ASSERT_NE (direct, nullptr);
    EXPECT_EQ (direct->getParentComponent(), view.get());
    EXPECT_EQ (view->components.back().get(), direct);
}

// Whether a colour key was there decides, not the colour's value: an explicit
// clear black takes its opacity like any colour, also from a style.
TEST_F (ContainerTest, AColourThatAKeyGaveTakesItsOpacityEvenClearBlack)
{
    addStyle ("{'Component': {'Type': 'ClearCard', 'Color': '#00000000', 'Outline-Color': '#00000000'}}");

    struct Case { const char* json; juce::uint32 fill, outline; };
    const Case containers[] = {
        { "{'Type': 'Container', 'Background-Opacity': 0.5, 'Color-Opacity': 1}", 0, 0 },
        { "{'Type': 'Container', 'Color': '#00000000', 'Background-Opacity': 0.5}", 0x80000000, 0 },
        { "{'Type': 'Container', 'Outline-Color': '#00000000', 'Color-Opacity': 0.25}", 0, 0x40000000 },
        { "{'Type': 'Container', 'Style': 'ClearCard', 'Background-Opacity': 1, 'Color-Opacity': 1}", 0xFF000000, 0xFF000000 },
        { "{'Type': 'Container', 'Color': '#80FFFFFF'}", 0xFFFFFFFF, 0 },
    };

    for (const auto& c : containers)
    {
        SCOPED_TRACE (c.json);
        build (c.json);
        auto* container = dynamic_cast<ContainerComponent*> (view->components.back().get());
        ASSERT_NE (container, nullptr);
        EXPECT_EQ (container->fillColour.getARGB(), c.fill);
        EXPECT_EQ (container->outlineColour.getARGB(), c.outline);
    }

    struct SpinnerCase { const char* json; juce::uint32 colour; };
    const SpinnerCase spinners[] = {
        { "{'Type': 'LoadingSpinner', 'Color-Opacity': 0.5}", 0 },
        { "{'Type': 'LoadingSpinner', 'Color': '#00000000', 'Color-Opacity': 0.5}", 0x80000000 },
        { "{'Type': 'LoadingSpinner', 'Style': 'ClearCard'}", 0xFF000000 },
    };

    for (const auto& c : spinners)
    {
        SCOPED_TRACE (c.json);
        auto* spinner = dynamic_cast<LoadingSpinner*> (build (c.json));
        ASSERT_NE (spinner, nullptr);
        EXPECT_EQ (spinner->colour.getARGB(), c.colour);
    }
}

TEST_F (ContainerTest, ASpinnerDrawsTheWaitAnimationInItsColourOnly)
{
    auto* spinner = dynamic_cast<LoadingSpinner*> (build ("{'Type': 'LoadingSpinner', 'Color': '#FF0000', 'Width': 60, 'Height': 60}"));
    ASSERT_NE (spinner, nullptr);
    spinner->setVisible (true);

    const auto image = render (*spinner);
    auto strongest = 0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            EXPECT_EQ (pixel.getGreen() + pixel.getBlue(), 0) << x << "," << y;
            strongest = juce::jmax (strongest, (int) pixel.getAlpha());
        }
    }

    // One of the twelve spokes is drawn at the colour's full alpha.
    EXPECT_GT (strongest, 240);
    EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0) << "the centre stays empty";
}

TEST_F (ContainerTest, MalformedEntriesBuildWhatTheyCan)
{
    auto& v = viewNamed ("Malformed");

    auto* huge = part<ContainerComponent> (v, "Huge");
    ASSERT_NE (huge, nullptr);
    EXPECT_EQ (huge->getBounds(), juce::Rectangle<int> (0, 5, 1000000, 1000000));
    EXPECT_EQ (huge->borderRadius, 1.0e6f);
    EXPECT_EQ (huge->fillTopAmount, 1000000);
    EXPECT_EQ (huge->fillColour.getAlpha(), 0);
    EXPECT_EQ (huge->outlineColour.getAlpha(), 0);
    EXPECT_TRUE (huge->hasFillTop);

    auto* odd = part<ContainerComponent> (v, "Odd");
    ASSERT_NE (odd, nullptr);
    EXPECT_EQ (odd->borderRadius, -40.0f);
    EXPECT_EQ (odd->fillTopAmount, -5);

    // Of the nested entries only the well-formed container is built (with
    // its one-object "Component" skipped); the spinner's nested container too.
    EXPECT_EQ (part<ContainerComponent> (v, "Survivor")->getParentComponent(), &v);
    EXPECT_EQ (part<ContainerComponent> (v, "FromSpinner")->getParentComponent(), &v);
    EXPECT_NE (part<LoadingSpinner> (v, "Spin"), nullptr);
    EXPECT_EQ (v.components.size(), 6u);

    // Everything paints; a negative radius draws square corners and a radius
    // far beyond the box draws a closed shape without hanging.
    const auto image = render (v);
    EXPECT_EQ (image.getPixelAt (12, 12).getARGB(), 0xFFE70000u);
    EXPECT_EQ (image.getPixelAt (88, 88).getARGB(), 0xFFE70000u);
}

TEST_F (ContainerTest, DeepNestingStopsAtTheBuildersBound)
{
    const auto nested = [] (int depth)
    {
        juce::String text;

        for (int i = 0; i < depth; ++i)
            text << "{\"Type\": \"Container\", \"Name\": \"Level" << i << "\", \"Width\": 5, \"Height\": 5, \"Component\": [";

        for (int i = 0; i < depth; ++i)
            text << "]}";

        return text;
    };

    // The deepest description that a loaded text can hold (two levels of
    // JSON per container, under the document, "View" and its array) builds completely.
    const auto loadable = (maxJsonNesting - 3) / 2;
    const auto document = parseJsonText ("{\"View\": {\"Name\": \"Deep\", \"Type\": \"Main\", \"Component\": [" + nested (loadable) + "]}}");
    ASSERT_TRUE (document.isObject());
    ASSERT_TRUE (parseJsonText ("{\"View\": {\"Component\": [" + nested (loadable + 1) + "]}}").isVoid());
    views->loadView (document);
    auto* record = views->findView ("Deep");
    ASSERT_NE (record, nullptr);
    EXPECT_EQ ((int) record->view->components.size(), loadable);
    EXPECT_EQ (record->view->findComponent ("Level" + juce::String (loadable - 1))->getParentComponent(), record->view);

    // Objects that no loader limited stop at the bound.
    builder->createComponent (view.get(), nullptr, juce::JSON::parse (nested (1000)).getDynamicObject());
    EXPECT_EQ ((int) view->components.size(), ComponentBuilder::maxComponentNesting);
}

TEST (RoundedRectPathTest, RunsInsideTheRectangleAndRoundsFlaggedCorners)
{
    const auto path = makeRoundedRectPath ({ 10.0f, 20.0f, 101.0f, 51.0f }, 10, true, false, true, false);
    EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (10.0f, 20.0f, 100.0f, 50.0f));

    struct Case { float x, y; bool inside; };
    const Case cases[] = {
        { 11.0f, 21.0f, false },   // top-left, rounded
        { 109.0f, 21.0f, true },   // top-right, square
        { 109.0f, 69.0f, false },  // bottom-right, rounded
        { 11.0f, 69.0f, true },    // bottom-left, square
        { 60.0f, 45.0f, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (path.contains (c.x, c.y), c.inside) << c.x << "," << c.y;

    // No radius, or a negative one, gives the plain rectangle.
    for (const auto radius : { 0, -10 })
    {
        const auto square = makeRoundedRectPath ({ 0.0f, 0.0f, 11.0f, 11.0f }, radius, true, true, true, true);
        EXPECT_TRUE (square.contains (0.1f, 0.1f)) << radius;
        EXPECT_TRUE (square.contains (9.9f, 9.9f)) << radius;
        EXPECT_EQ (square.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)) << radius;
    }
}
} // namespace
} // namespace sv::test
