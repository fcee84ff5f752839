/*
 * Tests a button built from a description through the ButtonTest fixture. Each test loads entries
 * with loadButtons, finds buttons by name, and drives them with clicks or editor keystrokes. It
 * then checks toggle state, enablement, which named actions ran, and what reached StateStore and
 * the settings file. Because loadButtons builds into the fixture's one view, tests that need a
 * clean start call TearDown and then SetUp first. Settings tests write the settings file before
 * loading, since a remembered state is read while the button is built.
 */
#include "tests/toolkit/widgets/ButtonFixture.h"

#include "tests/support/TestEnvironment.h"
#include "toolkit/components/DescriptionValues.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/StateStore.h"

namespace sv::test
{
namespace
{
// Flip toggles and runs an action that looks Flip up again through the view it receives, so the
// test shows both which pointer is passed and when the action runs relative to the state change.
TEST_F (ButtonTest, ClicksToggleAndRunTheActionWithTheView)
{
    // The action reads the state through the view it is given.
    std::vector<bool> statesSeen;
    recordAction ("ButtonTest.Toggled");
    // The argument is cast to ViewComponent before the lookup, so the button must pass its view as
    // the argument. A failed lookup records false.
    ActionRegistry::registerAction ("ButtonTest.Toggled", [this, &statesSeen] (void* argument)
    {
        actionCalls.push_back (argument);
        auto* flip = dynamic_cast<juce::Button*> (static_cast<ViewComponent*> (argument)->findComponent ("Flip"));
        statesSeen.push_back (flip != nullptr && flip->getToggleState());
    });

    // Flip's 'TRUE' toggles, so the word is matched in any case. Push names the same action with a
    // '~extra' suffix and 'yes' as Toggle. Plain toggles but has no OnClick.
    auto& built = loadButtons ("{'Type': 'Button', 'Name': 'Flip', 'Width': 80, 'Height': 30, 'Toggle': 'TRUE', 'OnClick': 'ButtonTest.Toggled'},"
                               "{'Type': 'Button', 'Name': 'Push', 'Y': 40, 'Width': 80, 'Height': 30, 'Toggle': 'yes', 'OnClick': 'ButtonTest.Toggled~extra'},"
                               "{'Type': 'Button', 'Name': 'Plain', 'Y': 80, 'Width': 80, 'Height': 30, 'Toggle': 'true'}");
    auto& flip = button ("Flip");
    auto& push = button ("Push");
    auto& plain = button ("Plain");

    // Two clicks turn Flip on and then off. The action runs after each change, so it sees true and
    // then false.
    click (flip);
    click (flip);
    EXPECT_FALSE (flip.getToggleState());
    // Both calls received the address of the built view, so the vector holds that one pointer
    // twice.
    EXPECT_EQ (actionCalls, std::vector<void*> (2, static_cast<void*> (&built)));
    EXPECT_EQ (statesSeen, (std::vector<bool> { true, false })) << "the action sees the new state";

    // "Toggle" other than "true" does not toggle, but still clicks (the
    // action name is read up to its "~"); without "OnClick" nothing runs.
    click (push);
    EXPECT_FALSE (push.getToggleState());
    // Push still ran the action, so the count goes from 2 to 3.
    EXPECT_EQ (actionCalls.size(), 3u);
    click (plain);
    EXPECT_TRUE (plain.getToggleState());
    // Plain toggled, but with no OnClick the count stays at 3.
    EXPECT_EQ (actionCalls.size(), 3u);
}

TEST_F (ButtonTest, DisabledButtonIgnoresClicks)
{
    recordAction ("ButtonTest.Clicked");
    // 'Require:Code' names an input that holds no text, so Locked is built disabled even though it
    // can toggle.
    loadButtons ("{'Type': 'Button', 'Name': 'Locked', 'Width': 80, 'Height': 30, 'Toggle': 'true', 'Option': 'Require:Code',"
                 " 'OnClick': 'ButtonTest.Clicked'}");
    auto& locked = button ("Locked");
    ASSERT_FALSE (locked.isEnabled());

    // A click on the disabled button changes neither its state nor the recorded actions.
    click (locked);
    EXPECT_FALSE (locked.getToggleState());
    EXPECT_TRUE (actionCalls.empty());

    // A disabled parent disables the button as well.
    TearDown();
    // A fresh view lets the second half start over; recordAction is called again for it.
    SetUp();
    recordAction ("ButtonTest.Clicked");
    auto& built = loadButtons ("{'Type': 'Button', 'Name': 'Free', 'Width': 80, 'Height': 30, 'OnClick': 'ButtonTest.Clicked'}");
    // Only the view is disabled here, not the button, and that still blocks the click.
    built.setEnabled (false);
    click (button ("Free"));
    EXPECT_TRUE (actionCalls.empty());
}

// One Option string and the input names it should leave in requiredInputs, in order.
struct RequireCase
{
    const char* option;
    juce::StringArray required;
};

TEST_F (ButtonTest, RequireOptionsListTheInputs)
{
    // The prefix is matched in any case, and empty names between or after '~' are dropped.
    // Anything after a second ':' is ignored. A missing colon, another keyword, or no keyword
    // gives no requirements.
    const RequireCase cases[] = {
        { "Require:Name~Code", { "Name", "Code" } },
        { "require:Name~~Code~", { "Name", "Code" } },
        { "Require:Name:Other", { "Name" } },
        { "Require:", {} },
        { "Require:~", {} },
        { "Require", {} },
        { "Need:Name", {} },
        { "Name~Code", {} },
    };

    for (const auto& c : cases)
    {
        // Each case starts from a fresh view, so 'Go' is built once per case.
        TearDown();
        SetUp();
        loadButtons (juce::String ("{'Type': 'Button', 'Name': 'Go', 'Width': 80, 'Height': 30, 'Option': '") + c.option + "'}");
        auto& go = button ("Go");

        // requiredInputs is copied into a StringArray to compare it. requiredLengths gets one
        // entry per name, and the button is enabled only when no names are required.
        EXPECT_EQ (juce::StringArray (go.requiredInputs.data(), (int) go.requiredInputs.size()), c.required) << c.option;
        EXPECT_EQ (go.requiredLengths.size(), (size_t) c.required.size()) << c.option;
        EXPECT_EQ (go.isEnabled(), c.required.isEmpty()) << c.option;
    }
}

TEST_F (ButtonTest, RequiredInputsEnableTheButtonWhileAllHoldText)
{
    // Join needs text in both 'Name' and 'Code' before it is enabled.
    loadButtons ("{'Type': 'Button', 'Name': 'Join', 'Width': 80, 'Height': 30, 'Option': 'Require:Name~Code'}");
    auto& join = button ("Join");

    // Editors are matched by their names: 'Input.Name' feeds Name and 'Input.Code.extra' feeds
    // Code. The expectations below show that 'Input.Other' and the bare 'Name' feed neither.
    juce::TextEditor name ("Input.Name"), code ("Input.Code.extra"), other ("Input.Other"), unnamed ("Name");
    for (auto* editor : { &name, &code, &other, &unnamed })
    {
        editor->setBounds (0, 0, 100, 20);
        editor->addListener (&join);
    }

    // Keys go through keyPressed, so the editors send their usual text-change notices to Join as a
    // listener.
    const auto type = [] (juce::TextEditor& editor, juce::juce_wchar character) { editor.keyPressed (juce::KeyPress (0, {}, character)); };
    const auto erase = [] (juce::TextEditor& editor) { editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)); };

    type (unnamed, 'x');
    type (other, 'x');
    type (name, 'a');
    // Typing into the unnamed and Other editors first shows they add nothing, because Name's
    // length is exactly 1 after its single 'a'.
    EXPECT_TRUE (runUntil ([&] { return join.requiredLengths[nameKey ("Name")] == 1; }));
    EXPECT_FALSE (join.isEnabled());

    // Text changes reach the button asynchronously.
    type (code, 0x00e9);
    type (code, 'b');
    EXPECT_TRUE (runUntil ([&] { return join.isEnabled(); }));
    EXPECT_EQ (join.requiredLengths[nameKey ("Code")], 2) << "characters, not bytes";

    // Erasing Name's only character brings its length back to 0, which disables Join again.
    erase (name);
    EXPECT_TRUE (runUntil ([&] { return ! join.isEnabled(); }));

    type (name, 'z');
    EXPECT_TRUE (runUntil ([&] { return join.isEnabled(); }));

    // Listeners are removed before the editors on the stack are destroyed.
    for (auto* editor : { &name, &code, &other, &unnamed })
        editor->removeListener (&join);
}

TEST_F (ButtonTest, MalformedEntriesBuildWhatTheyCan)
{
    // Five top-level entries: one with no name, one with the wrong kind of value for each key, one
    // with extreme numbers, one with unknown keys and words, and one whose Component list mixes a
    // button with a number and a string.
    auto& built = loadButtons (
        "{'Type': 'Button'},"
        "{'Type': 'Button', 'Name': 'WrongTypes', 'Text': 5, 'Color': [1, 2], 'Icon': 'not an object', 'Toggle': {}, 'Font-Height': 'big',"
        " 'Border-Radius': 'round', 'Background-Opacity': 'nan', 'Setting': 'maybe', 'LoadingSpinner': [], 'OnClick': 7, 'Tooltip': {'a': 1},"
        " 'Default-State': true, 'X': 'Nowhere.x', 'Width': '50', 'Height': null, 'Font-Color': {}, 'Outline-Color': 12},"
        "{'Type': 'Button', 'Name': 'Huge', 'Width': 1e300, 'Height': -1e300, 'Font-Height': 1e300,"
        " 'Border-Radius': '99999999999999999999', 'Border-Opacity': 1e308, 'Disabled-Font-Opacity': -1e308, 'Text': 'x'},"
        "{'Type': 'Button', 'Name': 'Unknown', 'Option': 'Sideways', 'Font-Alignment': 'Middle', 'FillButton': 1, 'DrawOutline': 'true',"
        " 'Remember-State': null, 'Frobnicate': 3, 'Icon': {'File': 'Nope', 'Icon-Position': {'Width': 'x'}}, 'Text': 't', 'Width': 30, 'Height': 10},"
        "{'Type': 'Button', 'Name': 'Nested', 'Width': 60, 'Height': 20, 'Component': [{'Type': 'Button', 'Name': 'Inner', 'Width': 10}, 3, 'x']}");

    // Without a "Name" a button keeps its first name, which no type lookup finds.
    ASSERT_EQ (built.components.size(), 6u);
    EXPECT_EQ (built.components[0]->getName(), "temp");
    // components holds six buttons, nested Inner included. Five are found by type; the unnamed one
    // is missed.
    EXPECT_EQ (built.findComponentsOfType ("Button").size(), 5);

    auto& wrong = button ("WrongTypes");
    EXPECT_EQ (wrong.text, "5");
    EXPECT_FALSE (wrong.getToggleState());
    EXPECT_EQ (wrong.iconSpec.icon, nullptr);
    // Width '50' is still read as a number, and the extra pixel makes it 51. A null Height gives
    // 0, which becomes 1. The unresolvable 'Nowhere.x' leaves X at 0.
    EXPECT_EQ (wrong.getBounds(), juce::Rectangle<int> (0, 0, 51, 1));

    auto& huge = button ("Huge");
    // Coordinates are held to maxDescriptionCoordinate, and the button's extra pixel allows +1 on
    // the width.
    EXPECT_LE (huge.getWidth(), (int) maxDescriptionCoordinate + 1);
    EXPECT_GE (huge.borderRadius, 0.0f);
    EXPECT_LE (huge.borderRadius, (float) maxDescriptionCoordinate);
    // Opacities are clamped: 1e308 gives full alpha and -1e308 gives none.
    EXPECT_EQ (huge.outlineColour.getAlpha(), 0xFF);
    EXPECT_EQ (huge.disabledFontColour.getAlpha(), 0x00);

    auto& unknown = button ("Unknown");
    // The unknown option, alignment word and keys are skipped, so the button stays enabled, not a
    // checkbox, and centred. FillButton 1 and DrawOutline 'true' leave both off, and a null
    // Remember-State leaves remembering on.
    EXPECT_TRUE (unknown.isEnabled());
    EXPECT_FALSE (unknown.isCheckbox);
    EXPECT_FALSE (unknown.fillButton);
    EXPECT_FALSE (unknown.drawOutline);
    EXPECT_TRUE (unknown.rememberState);
    EXPECT_EQ (unknown.textJustification, (int) juce::Justification::centred);
    EXPECT_EQ (unknown.iconSpec.icon, nullptr);

    // Inner becomes Nested's child; the number and string items are skipped.
    EXPECT_EQ (button ("Inner").getParentComponent(), &button ("Nested"));

    // Painting all of them, in every state a mouse can give, is safe.
    for (const auto& component : built.components)
    {
        // Every built component must be a ShapeButtonExt, and a render follows each mouse change.
        auto* each = dynamic_cast<ShapeButtonExt*> (component.get());
        ASSERT_NE (each, nullptr);
        hover (*each);
        render (*loaded);
        press (*each);
        render (*loaded);
        release (*each);
        render (*loaded);
    }
}

// The settings file as the store writes it, with one value under "Keep".
juce::String settingsWith (const juce::String& valueElement)
{
    // Builds the file's header and root element, with the given value element indented inside.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  " + valueElement + "\n</PROPERTIES>\n";
}

// A labelled settings file, the Default-State written into the entry, and the state the button
// should start in.
struct RememberedCase
{
    const char* what;
    juce::String fileText;
    const char* defaultState;
    bool expected;
};

TEST_F (ButtonTest, RememberedStateIsRestoredAndBadValuesFallBackToTheDefault)
{
    // '1' is on and any other number is off. A missing, empty or non-numeric value, a nested
    // element, broken XML or non-XML text all fall back to Default-State.
    const RememberedCase cases[] = {
        { "on", settingsWith ("<VALUE name=\"Keep\" val=\"1\"/>"), "Off", true },
        { "off", settingsWith ("<VALUE name=\"Keep\" val=\"0\"/>"), "On", false },
        { "any other number is off", settingsWith ("<VALUE name=\"Keep\" val=\"2\"/>"), "On", false },
        { "nothing stored", settingsWith ("<VALUE name=\"Other\" val=\"1\"/>"), "On", true },
        { "empty", settingsWith ("<VALUE name=\"Keep\" val=\"\"/>"), "On", true },
        { "not a number", settingsWith ("<VALUE name=\"Keep\" val=\"yes please\"/>"), "On", true },
        { "not a number, default off", settingsWith ("<VALUE name=\"Keep\" val=\"1 or 0\"/>"), "Off", false },
        { "an XML value", settingsWith ("<VALUE name=\"Keep\"><STATE on=\"1\"/></VALUE>"), "On", true },
        { "a damaged file", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"Keep\" val=\"0\"", "On", true },
        { "not XML at all", juce::String ("\x01\x02 binary"), "On", true },
    };

    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        initialiseSettings ("SonvellaDaw");
        // The file is written after initialiseSettings and before loadButtons, because the state
        // is read while the button is built.
        ASSERT_TRUE (settingsFolder().getChildFile ("SonvellaDaw.settings").replaceWithText (c.fileText)) << c.what;

        // Every case restores a stored value even though 'Remember-State' is 'false' here.
        loadButtons (juce::String ("{'Type': 'Button', 'Name': 'Keep', 'Width': 40, 'Height': 20, 'Remember-State': 'false', 'Default-State': '")
                     + c.defaultState + "'}");
        EXPECT_EQ (button ("Keep").getToggleState(), c.expected) << c.what;
    }
}

TEST_F (ButtonTest, WithoutSettingsTheDefaultStateHolds)
{
    // The settings store was never prepared: nothing can be opened.
    loadButtons ("{'Type': 'Button', 'Name': 'Keep', 'Width': 40, 'Height': 20, 'Remember-State': 1, 'Default-State': 'On',"
                 " 'Toggle': 'true', 'OnClick': 'ButtonTest.Nothing'}");
    // With no store, Default-State 'On' decides the start state. The click turns it off even
    // though no action was registered under that OnClick name.
    EXPECT_TRUE (button ("Keep").getToggleState());
    click (button ("Keep"));
    EXPECT_FALSE (button ("Keep").getToggleState());
}

TEST_F (ButtonTest, WithoutOnClickTheStateIsRestoredButNeverSaved)
{
    initialiseSettings ("SonvellaDaw");
    const auto file = settingsFolder().getChildFile ("SonvellaDaw.settings");
    file.replaceWithText (settingsWith ("<VALUE name=\"Keep\" val=\"1\"/>"));

    // With no OnClick, the stored '1' is still restored, and 'Setting': 1 puts the flag into
    // StateStore at build.
    loadButtons ("{'Type': 'Button', 'Name': 'Keep', 'Width': 40, 'Height': 20, 'Remember-State': 1, 'Toggle': 'true', 'Setting': 1}");
    auto& keep = button ("Keep");
    EXPECT_TRUE (keep.getToggleState());
    EXPECT_TRUE (StateStore::getFlag ("Keep"));

    click (keep);
    EXPECT_FALSE (keep.getToggleState());
    // After the click, both the flag and the file still hold the value from build.
    EXPECT_TRUE (StateStore::getFlag ("Keep")) << "the flag follows clicks only through OnClick";
    auto stored = juce::parseXML (file);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getChildByAttribute ("name", "Keep")->getStringAttribute ("val"), "1");
}

TEST_F (ButtonTest, RememberedCheckboxSurvivesARestart)
{
    const juce::String monoInput = "{'Type': 'Button', 'Name': 'MonoInput', 'Width': 200, 'Height': 20, 'Option': 'Checkbox', 'Text': 'Mono',"
                                   " 'Remember-State': 'false', 'Setting': 1, 'OnClick': 'ButtonTest.Mono'}";
    const auto file = settingsFolder().getChildFile ("SonvellaDaw.settings");

    // Each run acts like a fresh program start: it resets, records the action, opens settings,
    // builds, checks the flag, clicks, and releases. It returns the state that was restored at
    // build.
    const auto run = [&] (int clicks)
    {
        startAgain();
        recordAction ("ButtonTest.Mono");
        initialiseSettings ("SonvellaDaw");
        loadButtons (monoInput);
        const auto restored = button ("MonoInput").getToggleState();
        EXPECT_EQ (StateStore::getFlag ("MonoInput"), restored) << "the flag is stored at build, after restoring";

        for (auto i = 0; i < clicks; ++i)
        {
            click (button ("MonoInput"));
            EXPECT_EQ (StateStore::getFlag ("MonoInput"), button ("MonoInput").getToggleState());
        }

        releaseEverything();
        return restored;
    };

    releaseEverything();
    // First run: no stored value, so it starts off. One click turns it on, and the file holds '1'.
    EXPECT_FALSE (run (1));
    auto stored = juce::parseXML (file);
    ASSERT_NE (stored, nullptr);
    ASSERT_NE (stored->getChildByAttribute ("name", "MonoInput"), nullptr);
    EXPECT_EQ (stored->getChildByAttribute ("name", "MonoInput")->getStringAttribute ("val"), "1");

    // Then: restored on, and one click stores off. Restored off, and two clicks end off again.
    // Restored off with no clicks.
    EXPECT_TRUE (run (1));
    EXPECT_FALSE (run (2));
    EXPECT_FALSE (run (0));
    startAgain();
}
} // namespace
} // namespace sv::test
