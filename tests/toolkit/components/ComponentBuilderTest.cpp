/*
 * Tests the component builder through a registered probe type whose factory runs the shared
 * property parser and then gives the probe to the view. Each test builds from single-quoted JSON
 * text through the fixture's build or probe helpers. It then reads back the parsed spec, the
 * component's name and bounds, the view's component list and its anchor records. Styles are looked
 * up by name while a description is parsed, so each addStyle call must come before the build that
 * relies on it.
 */
#include "tests/toolkit/support/ToolkitFixture.h"
#include "toolkit/components/DescriptionValues.h"
#include "toolkit/components/IconSpec.h"

namespace sv::test
{
namespace
{
// A component type that reads the common keys, as the container-like types do.
struct Probe final : juce::Component
{
    // Filled by parseCommonProperties; the tests read it back to see what each key produced.
    ComponentSpec spec;
};

class ComponentBuilderTest : public ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // Global values that the colour, opacity and radius cases look up by key name.
        addStyle ("{'Global': {'PrimaryTextColor': '#FFFFFF', 'InputBackgroundOpacity': 1, 'ButtontBorderRadius': 25}}");
        builder->registerType ("Probe", [this] (ComponentBuilder& b, ViewComponent* v, juce::Component* parent, juce::DynamicObject::Ptr o)
        {
            auto probe = std::make_unique<Probe>();
            // The common keys are parsed into spec before the name is set, because the name is
            // taken from the finished fullName.
            b.parseCommonProperties (probe->spec, probe.get(), v, o);
            probe->setName (probe->spec.fullName);
            // With a view, addToView gives ownership to the view and returns the raw pointer,
            // hence the cast back to Probe; with a view of nullptr and false, the component comes
            // back unowned and hidden, as a later test shows.
            auto* made = static_cast<Probe*> (ComponentBuilder::addToView (v, parent, std::move (probe), true));
            probes.add (made);
            return made;
        });
    }

    // Null when build made nothing or made something other than a probe.
    Probe* probe (const juce::String& componentJson) { return dynamic_cast<Probe*> (build (componentJson)); }

    // Every probe in the order its factory finished, children included; the pointers are not
    // owning, because the view holds the probes.
    juce::Array<Probe*> probes;
};

// The 'Type' key is matched in any case, but its value must match the registered word exactly, so
// 'probe' and a missing type build nothing. With two type keys the later one wins, so only the
// third and fourth builds reach the view.
TEST_F (ComponentBuilderTest, TypeWordIsExactAndTheKeyIsNot)
{
    EXPECT_EQ (build ("{'Type': 'probe'}"), nullptr);
    EXPECT_EQ (build ("{'Name': 'x'}"), nullptr);
    EXPECT_EQ (build ("{'Type': 'Unknown', 'type': 'Probe', 'Name': 'Second'}")->getName(), "Probe.Second");
    EXPECT_NE (build ("{'TYPE': 'Probe'}"), nullptr);
    EXPECT_EQ (view->components.size(), 2u);
}

// The full name is fixed when the type is read. A Name before Type is dropped, and each Name after
// it is appended, so 'A' then 'B' gives 'Probe.AB'.
TEST_F (ComponentBuilderTest, FullNameFollowsTheOrderOfTypeAndName)
{
    EXPECT_EQ (probe ("{'Type': 'Probe', 'Name': 'Box'}")->getName(), "Probe.Box");
    EXPECT_EQ (probe ("{'Type': 'Probe'}")->getName(), "Probe.");
    EXPECT_EQ (probe ("{'Name': 'Lost', 'Type': 'Probe'}")->getName(), "Probe.");
    EXPECT_EQ (probe ("{'Type': 'Probe', 'Name': 'A', 'name': 'B'}")->getName(), "Probe.AB");
}

// A text is tried first as a style key in any case and then as hex digits with an optional '#'.
// Six digits get full alpha, while eight digits carry their own alpha.
TEST_F (ComponentBuilderTest, ColourTextsResolveStyleKeysOrHexDigits)
{
    struct Case { const char* text; juce::uint32 argb; };
    const Case cases[] = {
        { "PrimaryTextColor", 0xFFFFFFFF },
        { "primarytextcolor", 0xFFFFFFFF },
        { "FF8A28", 0xFFFF8A28 },
        { "#1D1734", 0xFF1D1734 },
        { "#80FFFFFF", 0x80FFFFFF },
        { "ABC", 0x000FFABC },
        { "Nothing", 0x000000FF },
        { "", 0x000000FF },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseColour (c.text).getARGB(), c.argb) << c.text;
}

// An opacity may be a number, a style key, or text that starts with a number, so '0.5abc' gives
// 0.5. Border-Radius truncates toward zero (8.9 gives 8, -8.9 gives -8) and is clamped to
// maxDescriptionCoordinate.
TEST_F (ComponentBuilderTest, OpacityAndRadiusValues)
{
    struct Case { const char* keys; float background; float colour; int radius; };
    const Case cases[] = {
        { "'Background-Opacity': 'InputBackgroundOpacity'", 1.0f, 1.0f, 0 },
        { "'Background-Opacity': 0.25, 'Color-Opacity': '0.5abc'", 0.25f, 0.5f, 0 },
        { "'Color-Opacity': ''", 1.0f, 1.0f, 0 },
        { "'Border-Radius': 8.9", 1.0f, 1.0f, 8 },
        { "'Border-Radius': -8.9", 1.0f, 1.0f, -8 },
        { "'Border-Radius': 'ButtontBorderRadius'", 1.0f, 1.0f, 25 },
        { "'Border-Radius': 1e300", 1.0f, 1.0f, (int) maxDescriptionCoordinate },
    };

    for (const auto& c : cases)
    {
        auto* p = probe (juce::String ("{'Type': 'Probe', ") + c.keys + "}");
        ASSERT_NE (p, nullptr) << c.keys;
        EXPECT_FLOAT_EQ (p->spec.backgroundOpacity, c.background) << c.keys;
        EXPECT_FLOAT_EQ (p->spec.colourOpacity, c.colour) << c.keys;
        EXPECT_EQ (p->spec.borderRadius, c.radius) << c.keys;
    }

    // An empty opacity text leaves the value at its default of 1 but still counts as set.
    EXPECT_TRUE (probe ("{'Type': 'Probe', 'Color-Opacity': ''}")->spec.colourOpacitySet);
}

// Position keys match in any case and the later key wins. Halves round to even (10.5 gives 10,
// 11.5 gives 12), '4px' reads as 4, true counts as 1 and other text as 0. Values past a million
// either way clamp to plus or minus 1000000, even inside text, and negative sizes are kept.
TEST_F (ComponentBuilderTest, PositionsRoundHalvesToEvenAndClampHugeNumbers)
{
    struct Case { const char* keys; juce::Rectangle<int> bounds; };
    const Case cases[] = {
        { "'X': 10.5, 'Y': 11.5, 'Width': 3, 'Height': '4px'", { 10, 12, 3, 4 } },
        { "'x': 1, 'X': 2, 'width': 7", { 2, 0, 7, 0 } },
        { "'X': 'abc', 'Y': true", { 0, 1, 0, 0 } },
        { "'X': -1e300, 'Width': 1e300", { -1000000, 0, 1000000, 0 } },
        { "'Width': -5", { 0, 0, -5, 0 } },
        { "'X': '5e99999999999', 'Y': '-5e99999999999'", { 1000000, -1000000, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ComponentBuilder::placeComponent (object (juce::String ("{") + c.keys + "}"), nullptr, view.get()), c.bounds) << c.keys;
}

TEST_F (ComponentBuilderTest, XCanReferToTheRightEdgeOfAnEarlierComponent)
{
    probe ("{'Type': 'Probe', 'Name': 'Left', 'X': 10, 'Width': 50}");
    EXPECT_EQ (probe ("{'Type': 'Probe', 'X': 'left.anything', 'Width': 5}")->getX(), 60);
    EXPECT_EQ (probe ("{'Type': 'Probe', 'X': 'Later.', 'Width': 5}")->getX(), 0);
    EXPECT_EQ (probe ("{'Type': 'Probe', 'X': '7.5'}")->getX(), 8);
    probe ("{'Type': 'Probe', 'Name': 'Later', 'X': 100, 'Width': 5}");
}

// One record per component that has any anchor key, with the flags combined across keys. Any
// value, even 0 or false, sets a flag: Top with Bottom gives 5, Bottom alone gives 4, and a
// component with no anchor adds no record.
TEST_F (ComponentBuilderTest, AnchorsAreRecordedOncePerComponent)
{
    auto* both = probe ("{'Type': 'Probe', 'Name': 'Both', 'Anchor-Top': 0, 'anchor-bottom': false}");
    probe ("{'Type': 'Probe', 'Name': 'None'}");
    auto* bottom = probe ("{'Type': 'Probe', 'Name': 'Bottom', 'Anchor-Bottom': 1}");

    ASSERT_EQ (view->anchors.size(), 2u);
    EXPECT_EQ (view->anchors[0].flags, 5);
    EXPECT_EQ (view->anchors[0].component, both);
    EXPECT_EQ (view->anchors[1].flags, 4);
    EXPECT_EQ (view->anchors[1].component, bottom);
}

// Entries in 'Component' that are not objects are skipped, and an unknown type builds nothing, so
// only three probes exist. The inner X resolves against a component already in the view: Ref's
// right edge is 5 + 20 = 25.
TEST_F (ComponentBuilderTest, NestedComponentsAreChildrenOwnedByTheView)
{
    probe ("{'Type': 'Probe', 'Name': 'Ref', 'X': 5, 'Width': 20}");
    auto* outer = probe ("{'Type': 'Probe', 'Name': 'Outer', 'Component': ["
                         "{'Type': 'Probe', 'Name': 'Inner', 'X': 'Ref.', 'Width': 3}, 7, 'text', null,"
                         "{'Type': 'Nothing'}], 'X': 100}");

    ASSERT_EQ (probes.size(), 3);
    auto* inner = probes[1];
    EXPECT_EQ (inner->getName(), "Probe.Inner");
    EXPECT_EQ (inner->getParentComponent(), outer);
    EXPECT_EQ (inner->getX(), 25);
    EXPECT_EQ (outer->getX(), 100);
    // Children are built first, so they come first in the view's list.
    EXPECT_EQ (view->components[1].get(), inner);
    EXPECT_EQ (view->components[2].get(), outer);
}

// A Style pulls in the Component style whose Type matches in any case. It fills only the keys the
// component left unset: Mine keeps its own name, colour, radius and X, and takes its group and
// colour opacity from the style.
TEST_F (ComponentBuilderTest, StylesSupplyOnlyWhatTheComponentLeftUnset)
{
    addStyle ("{'Component': {'Type': 'Card', 'Name': 'FromStyle', 'Group': 'Tabs', 'Color': '#102030',"
              " 'Border-Radius': 12, 'Color-Opacity': 0.5, 'X': 500, 'Anchor-Bottom': 1}}");
    addStyle ("{'Component': {'Type': 'Other', 'Color': '#405060', 'Group': 'Second'}}");

    auto* own = probe ("{'Type': 'Probe', 'Name': 'Mine', 'Color': '#FFFFFF', 'Style': 'card', 'Border-Radius': 3, 'X': 9}");
    EXPECT_EQ (own->getName(), "Probe.Mine");
    EXPECT_EQ (own->spec.colour.getARGB(), 0xFFFFFFFF);
    EXPECT_EQ (own->spec.borderRadius, 3);
    EXPECT_EQ (own->spec.group, "Tabs");
    EXPECT_FLOAT_EQ (own->spec.colourOpacity, 0.5f);
    EXPECT_EQ (own->getX(), 9);

    // The style's anchor keys anchor the component.
    ASSERT_EQ (view->anchors.size(), 1u);
    EXPECT_EQ (view->anchors[0].component, own);

    // A "Name" after "Style" is appended to the style's full name.
    EXPECT_EQ (probe ("{'Type': 'Probe', 'Style': 'Card', 'Name': 'Late'}")->getName(), "Card.FromStyleLate");

    // A second style merges over the first where the component set nothing.
    auto* twice = probe ("{'Type': 'Probe', 'Name': 'T', 'Style': 'Card', 'Style ': 'x', 'STYLE': 'Other'}");
    // The later style's colour and group replace the earlier style's, because the component itself
    // set neither.
    EXPECT_EQ (twice->spec.colour.getARGB(), 0xFF405060);
    EXPECT_EQ (twice->spec.group, "Second");

    // A style that names nothing is ignored.
    EXPECT_EQ (probe ("{'Type': 'Probe', 'Name': 'N', 'Style': 'Missing'}")->spec.colour.getARGB(), 0u);
}

// A style chain stops at a style already used: Loop names itself, and Ping and Pong name each
// other, yet each still contributes its values. Tree's children name Tree again but are not
// expanded further, so one Tree probe adds exactly three components, itself and two children.
TEST_F (ComponentBuilderTest, StylesThatNameThemselvesStop)
{
    addStyle ("{'Component': {'Type': 'Loop', 'Style': 'Loop', 'Color': '#010101'}}");
    addStyle ("{'Component': {'Type': 'Ping', 'Style': 'Pong', 'Group': 'P'}}");
    addStyle ("{'Component': {'Type': 'Pong', 'Style': 'Ping', 'Color': '#020202'}}");
    // Styles that build children with the same style.
    addStyle ("{'Component': {'Type': 'Tree', 'Component': [{'Type': 'Probe', 'Style': 'Tree'}, {'Type': 'Probe', 'Style': 'Tree'}]}}");

    EXPECT_EQ (probe ("{'Type': 'Probe', 'Style': 'Loop'}")->spec.colour.getARGB(), 0xFF010101);

    auto* ping = probe ("{'Type': 'Probe', 'Style': 'Ping'}");
    EXPECT_EQ (ping->spec.group, "P");
    EXPECT_EQ (ping->spec.colour.getARGB(), 0xFF020202);

    const auto before = view->components.size();
    probe ("{'Type': 'Probe', 'Style': 'Tree'}");
    EXPECT_EQ (view->components.size() - before, 3u);
}

// With no view, addToView still parents the component and hands it back to the caller, and false
// leaves it hidden.
TEST_F (ComponentBuilderTest, AddToViewWithoutAViewHandsOwnershipBack)
{
    juce::Component parent;
    std::unique_ptr<juce::Component> back (ComponentBuilder::addToView (nullptr, &parent, std::make_unique<juce::Component>(), false));
    EXPECT_EQ (back->getParentComponent(), &parent);
    EXPECT_FALSE (back->isVisible());
    EXPECT_TRUE (view->components.empty());
    parent.removeAllChildren();
}

// Icons are stored and found by exact name, so 'square' finds nothing. Icon-Position keys match in
// any case and truncate (1.9 gives 1), the toggled icon falls back to the main one, and a
// Font-Position that is not an object leaves textBounds empty.
TEST_F (ComponentBuilderTest, IconObjectsAndBounds)
{
    builder->storeIcon ("Square", squareIcon());
    builder->storeIcon ("Other", squareIcon());

    auto icon = parseIcon (*builder, json ("{'File': 'Square', 'Icon-Position': {'X': 1.9, 'y': '2', 'Width': 3, 'HEIGHT': 4}, 'Font-Position': 5}"));
    EXPECT_EQ (icon.icon, builder->getDrawable ("Square"));
    EXPECT_EQ (icon.toggledIcon, icon.icon);
    EXPECT_EQ (icon.iconBounds, juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_TRUE (icon.textBounds.isEmpty());

    auto toggled = parseIcon (*builder, json ("{'File': 'Square', 'File-Toggled': 'Other'}"));
    EXPECT_EQ (toggled.toggledIcon, builder->getDrawable ("Other"));

    auto missing = parseIcon (*builder, json ("{'File': 'square'}"));
    EXPECT_EQ (missing.icon, nullptr);
    EXPECT_EQ (missing.toggledIcon, nullptr);

    // Storing again replaces; storing nothing removes.
    builder->storeIcon ("Other", nullptr);
    EXPECT_EQ (builder->getDrawable ("Other"), nullptr);
}
} // namespace
} // namespace sv::test
