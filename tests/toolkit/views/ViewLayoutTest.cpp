#include "tests/support/BuildPaths.h"
#include "tests/support/TestEnvironment.h"
#include "tests/toolkit/support/ToolkitFixture.h"
#include "toolkit/widgets/ContainerComponent.h"
#include "toolkit/widgets/RoundedRectPath.h"
#include "toolkit/widgets/ShapeButtonExt.h"
#include "toolkit/widgets/TextEditorExt.h"

namespace sv::test
{
namespace
{
const juce::File layoutResources (paths::layoutTestResources());

// #FFFFFF darkened by 0.2, the fill of the white buttons.
constexpr juce::uint32 buttonFill = 0xFFD4D4D4;
// #2040FF as the containers fill it.
constexpr juce::uint32 containerFill = 0xFF1D3AE7;
constexpr juce::uint32 black = 0xFF000000;

/** The views of the test's resource folder, loaded as a deliverable loads its
    developer's folder. */
class ViewLayoutTest : public ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        loadResourceFolder (layoutResources);
    }

    ViewComponent& viewNamed (const juce::String& name)
    {
        auto* record = views->findView (name);

        if (record == nullptr)
            throw std::runtime_error (("no view " + name).toStdString());

        return *record->view;
    }

    template <typename Type>
    Type& part (ViewComponent& v, const juce::String& name)
    {
        auto* found = dynamic_cast<Type*> (v.findComponent (name));

        if (found == nullptr)
            throw std::runtime_error (("no component " + name).toStdString());

        return *found;
    }
};

struct Corners
{
    bool topLeft, topRight, bottomRight, bottomLeft;
};

/** The shape that the group layout gives a button described as 100 by 60:
    built over its bounds, which its first shape made one pixel larger. */
juce::Path groupShape (Corners c)
{
    return makeRoundedRectPath ({ 0.0f, 0.0f, 101.0f, 61.0f }, 20, c.topLeft, c.topRight, c.bottomRight, c.bottomLeft);
}

/** The same elements at the same points, within float rounding (the button
    moves its shape to its origin). */
::testing::AssertionResult sameShape (const juce::Path& actual, const juce::Path& expected)
{
    juce::Path::Iterator a (actual), b (expected);

    for (;;)
    {
        const auto moreA = a.next(), moreB = b.next();

        if (moreA != moreB || a.elementType != b.elementType)
            break;

        if (! moreA)
            return ::testing::AssertionSuccess();

        const float pairs[][2] = { { a.x1, b.x1 }, { a.y1, b.y1 }, { a.x2, b.x2 }, { a.y2, b.y2 }, { a.x3, b.x3 }, { a.y3, b.y3 } };

        for (const auto& pair : pairs)
            if (std::abs (pair[0] - pair[1]) > 0.01f)
                return ::testing::AssertionFailure() << actual.toString() << "\nis not\n" << expected.toString();
    }

    return ::testing::AssertionFailure() << actual.toString() << "\nis not\n" << expected.toString();
}

TEST_F (ViewLayoutTest, OnlyTheOuterCornersOfAGroupAreRounded)
{
    auto& v = viewNamed ("Groups");
    const auto image = render (v);

    // Listed as Middle, Left, Right, Below: ordered by x, and at the same x
    // the button (collected before the containers) comes first. "row" is a
    // group of its own: letter case tells groups apart.
    struct Case
    {
        const char* name;
        juce::Point<int> origin;
        Corners corners;
        bool isButton;
    };
    const Case cases[] = {
        { "Left", { 10, 10 }, { true, false, false, true }, false },
        { "Middle", { 110, 10 }, { false, false, false, false }, true },
        { "Right", { 210, 10 }, { false, false, false, false }, true },
        { "Below", { 210, 80 }, { false, true, true, false }, false },
        { "Lower", { 10, 160 }, { true, true, true, true }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto fill = c.isButton ? buttonFill : containerFill;

        if (c.isButton)
        {
            auto& button = part<ShapeButtonExt> (v, c.name);
            EXPECT_TRUE (sameShape (button.getShape(), groupShape (c.corners)));
            EXPECT_EQ (button.getPosition(), c.origin);
        }
        else
        {
            auto& container = part<ContainerComponent> (v, c.name);
            EXPECT_EQ (container.firstInGroup, c.corners.topLeft);
            EXPECT_EQ (container.lastInGroup, c.corners.topRight);
        }

        // Three pixels in from each corner of the painted 99 by 59 rectangle:
        // outside the quarter circle of radius 20, inside the rectangle.
        const auto x = c.origin.x, y = c.origin.y;
        const juce::Point<int> points[] = { { x + 3, y + 3 }, { x + 95, y + 3 }, { x + 95, y + 55 }, { x + 3, y + 55 } };
        const bool rounded[] = { c.corners.topLeft, c.corners.topRight, c.corners.bottomRight, c.corners.bottomLeft };

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (image.getPixelAt (points[i].x, points[i].y).getARGB(), rounded[i] ? black : fill) << "corner " << i;

        EXPECT_EQ (image.getPixelAt (x + 50, y + 30).getARGB(), fill);
    }
}

TEST_F (ViewLayoutTest, MembersWithoutAGroupKeepTheirBuiltShape)
{
    auto& v = viewNamed ("Groups");

    // The button's own rounded rectangle, one pixel larger than described.
    auto& plain = part<ShapeButtonExt> (v, "Plain");
    juce::Path built;
    built.addRoundedRectangle (0.0f, 0.0f, 100.0f, 60.0f, 20.0f);
    EXPECT_TRUE (sameShape (plain.getShape(), built));
    EXPECT_EQ (plain.getBounds(), juce::Rectangle<int> (130, 160, 101, 61));

    auto& box = part<ContainerComponent> (v, "PlainBox");
    EXPECT_TRUE (box.firstInGroup && box.lastInGroup);
}

TEST_F (ViewLayoutTest, GroupsDoNotJoinAcrossViews)
{
    // "Far" shares the group text "Row" but lives in another view: alone, it
    // is rounded all round, and the right end of "Groups" stays where it was.
    auto& far = part<ShapeButtonExt> (viewNamed ("Other"), "Far");
    EXPECT_TRUE (sameShape (far.getShape(), makeRoundedRectPath ({ 0.0f, 0.0f, 81.0f, 61.0f }, 20, true, true, true, true)));

    auto& below = part<ContainerComponent> (viewNamed ("Groups"), "Below");
    EXPECT_TRUE (below.lastInGroup);
    EXPECT_FALSE (below.firstInGroup);
}

TEST_F (ViewLayoutTest, RequiredInputsEnableTheButtonOnceBothHoldText)
{
    auto& v = viewNamed ("Required");
    auto& name = part<TextEditorExt> (v, "Name");
    auto& code = part<TextEditorExt> (v, "Code");
    auto& join = part<ShapeButtonExt> (v, "Join");
    auto& missing = part<ShapeButtonExt> (v, "Missing");
    auto& notAnInput = part<ShapeButtonExt> (v, "NotAnInput");

    for (auto* button : { &join, &missing, &notAnInput })
        EXPECT_FALSE (button->isEnabled()) << button->getName();

    // Real key presses in one input, an insertion in the other.
    name.keyPressed (juce::KeyPress (0, {}, 'a'));
    EXPECT_TRUE (runUntil ([&] { return join.requiredLengths[nameKey ("Name")] == 1; }));
    EXPECT_FALSE (join.isEnabled());

    code.insertTextAtCaret ("42");
    EXPECT_TRUE (runUntil ([&] { return join.isEnabled(); }));
    EXPECT_EQ (join.requiredLengths[nameKey ("Code")], 2);

    name.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_TRUE (runUntil ([&] { return ! join.isEnabled(); }));

    // A name that finds nothing, or finds a component that is no input, is
    // linked to nothing: its entry stays empty and the button disabled.
    EXPECT_EQ (missing.requiredLengths[nameKey ("Name")], 0) << "the text was erased again";
    name.insertTextAtCaret ("b");
    EXPECT_TRUE (runUntil ([&] { return missing.requiredLengths[nameKey ("Name")] == 1; }));
    EXPECT_EQ (missing.requiredLengths[nameKey ("Nowhere")], 0);
    EXPECT_FALSE (missing.isEnabled());
    EXPECT_EQ (notAnInput.requiredLengths[nameKey ("Label")], 0);
    EXPECT_FALSE (notAnInput.isEnabled());
}

TEST_F (ViewLayoutTest, ANameListedTwiceLinksOnce)
{
    auto& v = viewNamed ("Required");
    auto& code = part<TextEditorExt> (v, "Code");
    auto& twice = part<ShapeButtonExt> (v, "Twice");
    auto& join = part<ShapeButtonExt> (v, "Join");
    ASSERT_EQ (twice.requiredInputs.size(), 2u);

    code.insertTextAtCaret ("x");
    ASSERT_TRUE (runUntil ([&] { return twice.isEnabled() && join.requiredLengths[nameKey ("Code")] == 1; }));

    // One removal ends the link: a second registration would still report.
    // "Join" hears the same change, so once it has, "Twice" would have too.
    code.removeListener (&twice);
    code.setText ({}, true);
    ASSERT_TRUE (runUntil ([&] { return join.requiredLengths[nameKey ("Code")] == 0; }));
    EXPECT_TRUE (twice.isEnabled());
    EXPECT_EQ (twice.requiredLengths[nameKey ("Code")], 1);
}
} // namespace
} // namespace sv::test
