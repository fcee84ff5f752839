/*
 * Tests ViewComponent as the toolkit builds it: loading components from a description, finding
 * them by name part or type, locking inputs by message, keeping anchored components in place on
 * resize, and painting its backdrop. The fixture registers the builder's own types and then two
 * test types, Holder and Box, each of which hands its component a raw child. TearDown frees those
 * children in the fixture's view, and tests that build their own TestView free them themselves.
 * Most tests load a description into the fixture's view and then read back view->components or
 * findComponent.
 */
#include "tests/toolkit/support/ToolkitFixture.h"

namespace sv::test
{
namespace
{
class ViewComponentTest : public ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The built-in types come first, then the two types that only these tests use.
        builder->registerTypes();
        // A widget with an editor of its own, as a combo box has while its text is edited.
        builder->registerType ("Holder", [] (ComponentBuilder&, ViewComponent* v, juce::Component* parent, juce::DynamicObject::Ptr o)
        {
            // The holder's name is fixed. Its editor is named "Input." plus the description's
            // Name, so a lookup by that name can reach the editor inside the holder.
            auto holder = std::make_unique<juce::Component> ("Holder.Widget");
            holder->addAndMakeVisible (new juce::TextEditor ("Input." + o->getProperty ("Name").toString()));
            return ComponentBuilder::addToView (v, parent, std::move (holder), true);
        });
        builder->registerType ("Box", [] (ComponentBuilder& b, ViewComponent* v, juce::Component* parent, juce::DynamicObject::Ptr o)
        {
            // parseCommonProperties fills spec, and its fullName becomes the box's name, as in
            // "group" finding the Box named Group. The child "Inner.Made" is reached by name
            // lookup but, per the FindsComponents test, not by findComponentsOfType.
            auto box = std::make_unique<juce::Component>();
            ComponentSpec spec;
            b.parseCommonProperties (spec, box.get(), v, o);
            box->setName (spec.fullName);
            box->addAndMakeVisible (new juce::Component ("Inner.Made"));
            return ComponentBuilder::addToView (v, parent, std::move (box), true);
        });
    }

    void TearDown() override
    {
        // Box and Holder children were added with new and are not owned by their parents, so they
        // are deleted here, before the base fixture tears the view down.
        for (auto& component : view->components)
            if (component->getName().startsWith ("Box") || component->getName().startsWith ("Holder"))
                component->deleteAllChildren();

        ToolkitTest::TearDown();
    }

    // Null when no component has that name part or when it is no TextEditor. Callers dereference
    // it, so it is used only for inputs the test loaded.
    juce::TextEditor* input (const juce::String& name) { return dynamic_cast<juce::TextEditor*> (view->findComponent (name)); }
};

TEST_F (ViewComponentTest, FindsComponentsByTheirNamePart)
{
    // Five entries, but the trailing 5 is no object and builds nothing, so four components remain.
    view->loadComponents (object ("{'Component': [{'Type': 'Text', 'Name': 'Title'}, {'Type': 'Input', 'Name': 'a.b'},"
                                  " {'Type': 'Box', 'Name': 'Group'}, {'Type': 'Input', 'Name': 'title'}, 5]}"));
    ASSERT_EQ (view->components.size(), 4u);

    struct Case { const char* name; int index; };
    // Index -1 expects nothing and -2 expects the Box's inner child. Case is ignored, and the
    // first match wins, so "title" finds Text.Title before Input.title. For "a.b", "a" finds the
    // component but "b" does not.
    const Case cases[] = { { "title", 0 }, { "TITLE", 0 }, { "a", 1 }, { "b", -1 }, { "group", 2 }, { "Made", -2 }, { "missing", -1 } };

    for (const auto& c : cases)
    {
        auto* found = view->findComponent (c.name);

        if (c.index >= 0)
            EXPECT_EQ (found, view->components[(size_t) c.index].get()) << c.name;
        else if (c.index == -2)
            EXPECT_EQ (found, view->components[2]->getChildComponent (0)) << c.name;
        else
            EXPECT_EQ (found, nullptr) << c.name;
    }

    // Type lookup ignores case: "input" finds both inputs, in load order.
    const auto inputs = view->findComponentsOfType ("input");
    ASSERT_EQ (inputs.size(), 2);
    EXPECT_EQ (inputs[0], view->components[1].get());
    EXPECT_TRUE (view->findComponentsOfType ("Inner").isEmpty());
}

TEST_F (ViewComponentTest, LoadsEveryComponentKeyAndSingleObjects)
{
    // Component keys are read whatever their case, and a single object counts like a one-item
    // array. The string under COMPONENT builds nothing, and Other is not a component key, so two
    // components remain, in order.
    view->loadComponents (object ("{'Component': {'Type': 'Text', 'Name': 'One'}, 'component': [{'Type': 'Text', 'Name': 'Two'}],"
                                  " 'COMPONENT': 'nothing', 'Other': [{'Type': 'Text'}]}"));
    ASSERT_EQ (view->components.size(), 2u);
    // A component's name is its type and its Name joined by a dot.
    EXPECT_EQ (view->components[0]->getName(), "Text.One");
    EXPECT_EQ (view->components[1]->getName(), "Text.Two");
}

TEST_F (ViewComponentTest, LockMessagesReachOneInputOfAVisibleView)
{
    view->loadComponents (object ("{'Component': [{'Type': 'Input', 'Name': 'Name'}, {'Type': 'Input', 'Name': 'Other'}]}"));
    // Lock messages are acted on only while the view is visible, as the end of this test shows.
    view->setVisible (true);

    struct Step { const char* message; bool nameReadOnly; bool otherReadOnly; };
    // The states add up from step to step. The command ignores case. The type before the dot is
    // not compared, so "Text.Name" still locks Input.Name. An unknown command changes nothing. In
    // "Input.name.extra", the name part matches without regard to case and the extra segment is
    // ignored.
    const Step steps[] = {
        { "ui_component_lock~Input.Name", true, false },
        { "ui_component_unlock~Input.Name", false, false },
        { "UI_COMPONENT_LOCK~Text.Name", true, false },
        { "ui_component_unlock~Name", true, false },                // no "." finds no name part
        { "ui_component_unlock", true, false },                     // no "~"
        { "ui_component_lock~Input.Other~Input.Name", true, true },
        { "ui_component_other~Input.Name", true, true },
        { "ui_component_unlock~Input.name.extra", false, true },
    };

    for (const auto& step : steps)
    {
        // Called directly, so each message takes effect before the checks below it.
        view->actionListenerCallback (step.message);
        EXPECT_EQ (input ("Name")->isReadOnly(), step.nameReadOnly) << step.message;
        EXPECT_EQ (input ("Other")->isReadOnly(), step.otherReadOnly) << step.message;
    }

    // Once hidden, the view ignores a lock message.
    view->setVisible (false);
    view->actionListenerCallback ("ui_component_lock~Input.Name");
    EXPECT_FALSE (input ("Name")->isReadOnly());
}

// The lock goes to the first component of that name only: when that one is no
// input (a text, or a widget holding an editor of its own), no input changes.
TEST_F (ViewComponentTest, LockSkipsAFirstMatchThatIsNoInput)
{
    for (auto* firstType : { "Text", "Holder" })
    {
        // A fresh TestView for each type, out of reach of TearDown, so its Holder's editor is
        // freed at the end of the loop.
        TestView lockedView;
        lockedView.loadComponents (object (juce::String ("{'Component': [{'Type': '") + firstType + "', 'Name': 'Name'}, {'Type': 'Input', 'Name': 'Name'}]}"));
        ASSERT_EQ (lockedView.components.size(), 2u) << firstType;
        auto& first = *lockedView.components[0];
        auto* input = dynamic_cast<juce::TextEditor*> (lockedView.components[1].get());
        auto* inner = dynamic_cast<juce::TextEditor*> (first.getChildComponent (0));
        ASSERT_NE (input, nullptr) << firstType;
        // With a Holder first, the lookup returns its inner editor before reaching the second
        // top-level input. With a Text first, it returns the Text itself.
        EXPECT_EQ (lockedView.findComponent ("Name"), inner != nullptr ? (juce::Component*) inner : &first) << firstType;

        lockedView.setVisible (true);
        lockedView.actionListenerCallback ("ui_component_lock~Input.Name");
        EXPECT_FALSE (input->isReadOnly()) << firstType;

        if (inner != nullptr)
        {
            EXPECT_FALSE (inner->isReadOnly()) << firstType;
        }

        // Frees the Holder's editor, which its parent does not own.
        first.deleteAllChildren();
    }
}

TEST_F (ViewComponentTest, AnchorsKeepTheirDistanceFromTheBottomEdge)
{
    struct Case { const char* anchor; int newHeight; juce::Rectangle<int> bounds; };
    // The box sits at y 400 with height 40 in a 465-high view, so its bottom is 25 from the bottom
    // edge. Anchor-Top keeps that 25 by moving the box: at 565, y = 565 − 25 − 40 = 500.
    // Anchor-Bottom keeps the top at 400 and stretches: 565 − 25 − 400 = 140. At 420 that gives
    // −5, which ends up as 0. Without an anchor nothing moves.
    const Case cases[] = {
        { "'Anchor-Top': 1", 565, { 0, 500, 10, 40 } },
        { "'Anchor-Top': 1", 365, { 0, 300, 10, 40 } },
        { "'Anchor-Bottom': 1", 565, { 0, 400, 10, 140 } },
        { "'Anchor-Bottom': 1", 420, { 0, 395, 10, 0 } },
        // Both keys: the top distance is kept and applied to both edges.
        { "'Anchor-Top': 1, 'Anchor-Bottom': 1", 565, { 0, 500, 10, 100 } },
        { "'Name': 'plain'", 565, { 0, 400, 10, 40 } },
    };

    for (const auto& c : cases)
    {
        TestView anchoredView;
        anchoredView.setBounds (0, 0, 375, 465);
        // No parent is given, so the box goes straight into anchoredView, and X defaults to 0.
        builder->createComponent (&anchoredView, nullptr, object (juce::String ("{'Type': 'Box', 'Name': 'A', 'Y': 400, 'Width': 10, 'Height': 40, ") + c.anchor + "}"));
        // Records distances against the current 465-high bounds, so it comes after building and
        // before setSize.
        anchoredView.captureAnchors();
        anchoredView.setSize (375, c.newHeight);

        EXPECT_EQ (anchoredView.components[0]->getBounds(), c.bounds) << c.anchor << " " << c.newHeight;
        // Frees the box's raw child before anchoredView is destroyed.
        anchoredView.components[0]->deleteAllChildren();
    }
}

TEST_F (ViewComponentTest, PaintsItsBackgroundUnderItsItems)
{
    view->backgroundColour = juce::Colour (0xFF1D1734);
    // Registers the icon under the name that the SVG description's File key refers to.
    builder->storeIcon ("Square", squareIcon());
    view->loadComponents (object ("{'Component': [{'Type': 'SVG', 'File': 'Square', 'Color': '#FFFFFF', 'X': 10, 'Y': 10, 'Width': 10, 'Height': 10}]}"));

    auto image = render (*view);
    // The backdrop reaches both corners of the 400 by 300 rendered view.
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xFF1D1734));
    EXPECT_EQ (image.getPixelAt (399, 299), juce::Colour (0xFF1D1734));
    // The centre of the 10 by 10 icon at (10, 10) is drawn white, over the backdrop, in its Color.
    EXPECT_EQ (image.getPixelAt (15, 15), juce::Colours::white);
}
} // namespace
} // namespace sv::test
