// One view with every key of the widget types: it builds, draws what the keys
// fix and answers one real interaction per type.
#include "tests/support/BuildPaths.h"
#include "tests/support/TestEnvironment.h"
#include "tests/toolkit/widgets/ButtonFixture.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/StateStore.h"
#include "toolkit/widgets/ComboBoxExt.h"
#include "toolkit/widgets/ContainerComponent.h"
#include "toolkit/widgets/LabelExt.h"
#include "toolkit/widgets/LoadingSpinner.h"
#include "toolkit/widgets/TextEditorExt.h"

namespace sv::test
{
namespace
{
const juce::File widgetResources (paths::widgetTestResources());

// "Color" #FFFFFF at "Background-Opacity" 0.07, dimmed as containers fill.
const juce::Colour veil { 0x12E7E7E7 };

class AllWidgetsTest : public ButtonTest
{
protected:
    void SetUp() override
    {
        ButtonTest::SetUp();

        for (const auto* name : { "WidgetTest.Clicked", "WidgetTest.Changed", "WidgetTest.Entered", "WidgetTest.Picked", "WidgetTest.Inner" })
            recordAction (name);

        loadFolder (widgetResources, "AllWidgets");
    }

    template <typename Type>
    Type& part (const juce::String& name)
    {
        auto* found = loaded != nullptr ? dynamic_cast<Type*> (loaded->findComponent (name)) : nullptr;

        if (found == nullptr)
            throw std::runtime_error (("no component " + name).toStdString());

        return *found;
    }
};

TEST_F (AllWidgetsTest, ButtonFillFollowsItsToggle)
{
    auto& push = part<ShapeButtonExt> ("Push");

    // #808080 darkened while off; the toggle colour once a click turns it on.
    EXPECT_TRUE (coloursNear (pixelAt (100, 30), juce::Colour (0xFF6A6A6A)));
    click (push);
    EXPECT_TRUE (push.getToggleState());
    ASSERT_EQ (actionCalls.size(), 1u);
    EXPECT_EQ (actionCalls.front(), static_cast<void*> (loaded));
    EXPECT_TRUE (coloursNear (pixelAt (100, 30), juce::Colour (0xFF00FF00)));

    // The busy button started on and mirrored that into its flag.
    auto& busy = part<ShapeButtonExt> ("Busy");
    EXPECT_TRUE (busy.getToggleState());
    EXPECT_TRUE (StateStore::getFlag ("Busy"));
    EXPECT_NE (busy.iconSpec.icon, nullptr);
}

TEST_F (AllWidgetsTest, InputsUnlockTheButtonThatRequiresThem)
{
    auto& field = part<TextEditorExt> ("Field");
    auto& secret = part<TextEditorExt> ("Secret");
    auto& locked = part<ShapeButtonExt> ("Locked");

    EXPECT_EQ (pixelAt (180, 75).getARGB(), 0xFF203040u);
    EXPECT_FALSE (field.isMultiLine()) << "\"Font-Height\" came after \"Multiline\"";
    EXPECT_FALSE (locked.isEnabled());

    field.keyPressed (juce::KeyPress (0, {}, 'a'));
    secret.insertTextAtCaret ("120x");
    EXPECT_EQ (secret.getText(), "120");
    EXPECT_TRUE (runUntil ([&] { return locked.isEnabled(); }));

    // Return hands a copy of the text to "OnEnter" and clears the input.
    juce::String entered;
    ActionRegistry::registerAction ("WidgetTest.Entered", [&entered] (void* text) { entered = *static_cast<juce::String*> (text); });
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (entered, "a");
    EXPECT_TRUE (field.isEmpty());
}

TEST_F (AllWidgetsTest, EditableComboTakesTypedText)
{
    auto& presets = part<ComboBoxExt> ("Presets");
    const auto box = presets.getBounds();
    EXPECT_EQ (pixelAt (box.getRight() - 5, box.getCentreY()).getARGB(), 0xFF102030u);
    EXPECT_EQ (presets.getText(), "First");

    // The selection made while building is announced first, as at start-up.
    auto announced = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([announced] { *announced = true; });
    ASSERT_TRUE (runUntil ([announced] { return *announced; }));
    ASSERT_TRUE (actionCalls.empty());

    // Typed into a focused window, as a user does: "OnChange" needs the focus in the box.
    loaded->setVisible (true);
    loaded->addToDesktop (0);
    auto* peer = loaded->getPeer();
    ASSERT_NE (peer, nullptr);
    ASSERT_TRUE (runUntil ([peer] { peer->grabFocus(); return peer->isFocused(); }));

    auto* label = dynamic_cast<LabelExt*> (presets.getChildren().getFirst());
    ASSERT_NE (label, nullptr);
    label->showEditor();
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 5)) << "typing replaces the shown text";

    for (auto character : juce::String ("Mine"))
        editor->keyPressed (juce::KeyPress (0, {}, character));

    // The label hears of Return through a posted message.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (runUntil ([&] { return presets.getText() == "Mine"; }));
    EXPECT_TRUE (runUntil ([&] { return ! actionCalls.empty(); }));
    ASSERT_EQ (actionCalls.size(), 1u);
    EXPECT_EQ (actionCalls.front(), static_cast<void*> (&presets)) << "\"OnChange\" gets the box";
}

TEST_F (AllWidgetsTest, GroupedContainersShowTheirBandAndPassClicksToWhatTheyHold)
{
    // "Panel" and "Side" form one group: "Panel" rounds only its left
    // corners (its square top-right shows the band under the veil), "Side"
    // only its right ones.
    const auto band = juce::Colour (0xFF00FF00).overlaidWith (veil);
    EXPECT_TRUE (coloursNear (pixelAt (13, 153), backdrop));
    EXPECT_TRUE (coloursNear (pixelAt (205, 153), band));
    EXPECT_TRUE (coloursNear (pixelAt (110, 200), onBackdrop (veil)));
    EXPECT_TRUE (coloursNear (pixelAt (213, 245), onBackdrop (veil)));
    EXPECT_TRUE (coloursNear (pixelAt (305, 245), backdrop));

    // The spinner waits hidden inside the panel.
    auto& panel = part<ContainerComponent> ("Panel");
    auto& spin = part<LoadingSpinner> ("Spin");
    EXPECT_EQ (spin.getParentComponent(), &panel);
    EXPECT_FALSE (spin.isVisible());
    EXPECT_EQ (spin.colour.getARGB(), 0x80FFFFFFu);

    // A click at the nested button reaches it through the container.
    loaded->setVisible (true);
    auto* hit = loaded->getComponentAt (juce::Point<int> (60, 205));
    auto& inner = part<ShapeButtonExt> ("Inner");
    ASSERT_EQ (hit, &inner);
    click (*hit);
    ASSERT_EQ (actionCalls.size(), 1u);
    EXPECT_EQ (actionCalls.front(), static_cast<void*> (loaded));
}
} // namespace
} // namespace sv::test
