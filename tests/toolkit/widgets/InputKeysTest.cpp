/*
 * Builds Input widgets from small JSON-like descriptions and checks, case by case, what each key
 * does to the resulting TextEditorExt: colours and opacities, radius, flags, font and indents,
 * text restrictions, the password character, names and the OnChange action. Every test goes
 * through input(), which builds one entry into the fixture's view and returns the newest
 * component, so each table row adds another editor to the same view. SetUp registers the widget
 * types and a global style that several cases name as values. TearDown replaces the "Typed" action
 * so that no lambda capturing a test's locals outlives that test.
 */
#include "tests/support/TestEnvironment.h"
#include "tests/toolkit/support/ToolkitFixture.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/widgets/InputComponent.h"
#include "toolkit/widgets/TextEditorExt.h"

namespace sv::test
{
namespace
{
/** One "Input" entry at a time, built into the fixture's view. */
class InputKeysTest : public ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // Without this registration the builder has no type to build for 'Type': 'Input'.
        builder->registerTypes();
        // The cases name these keys in other letter cases ('halfopacity', 'inputBorderRadius') and
        // still expect alpha 0x80 and radius 8, so the lookup is expected to ignore case.
        addStyle ("{'Global': {'InputBorderRadius': 8, 'HalfOpacity': '0.5', 'FieldBorderColor': '#FF0000'}}");
    }

    void TearDown() override
    {
        // Two tests register "Typed" with a lambda that holds a local StringArray by reference;
        // resetting it to an empty action here keeps a later change from writing into a finished
        // test's stack.
        ActionRegistry::registerAction ("Typed", {});
        ToolkitTest::TearDown();
    }

    // Every case shares the 200 x 40 size, which the indent expectations depend on. A non-null
    // result from build is an error, and the view must grow by exactly one component; the newest
    // one is returned as a TextEditorExt.
    TextEditorExt& input (const juce::String& keys)
    {
        const auto before = view->components.size();
        EXPECT_EQ (build ("{'Type': 'Input', 'Width': 200, 'Height': 40, " + keys + "}"), nullptr) << keys;
        EXPECT_EQ (view->components.size(), before + 1) << keys;
        return *dynamic_cast<TextEditorExt*> (view->components.back().get());
    }
};

TEST_F (InputKeysTest, ColoursAndOpacities)
{
    // background and outline are the expected ARGB values; both default to opaque black.
    struct Case { const char* keys; juce::uint32 background; juce::uint32 outline; };
    // Worked: '#102030' at opacity 0.5 gives alpha 0x80, which is 0.5 x 255 rounded up. An empty
    // Border-Opacity makes the outline fully transparent. A negative opacity gives alpha 0 even
    // for '#80FFFFFF'. An unknown style name gives a transparent background. A second
    // 'border-opacity' in another case leaves the outline opaque.
    const Case cases[] = {
        { "'Name': 'n'", 0xFF000000, 0xFF000000 },
        { "'Background-Color': '#102030', 'Background-Opacity': 0.5", 0x80102030, 0xFF000000 },
        { "'Background-Opacity': 'halfopacity', 'Border-Color': 'FieldBorderColor'", 0x80000000, 0xFFFF0000 },
        { "'Border-Opacity': ''", 0xFF000000, 0x00000000 },
        { "'Border-Opacity': '0.25', 'border-opacity': 7", 0xFF000000, 0xFF000000 },
        { "'Background-Opacity': -1, 'Background-Color': '#80FFFFFF'", 0x00FFFFFF, 0xFF000000 },
        { "'Background-Opacity': 'Missing'", 0x00000000, 0xFF000000 },
    };

    for (const auto& c : cases)
    {
        auto& field = input (c.keys);
        EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId).getARGB(), c.background) << c.keys;
        EXPECT_EQ (field.findColour (juce::TextEditor::outlineColourId).getARGB(), c.outline) << c.keys;
    }
}

TEST_F (InputKeysTest, RadiusFlagsFontAndIndents)
{
    struct Case { const char* keys; int radius; bool enabled; bool readOnly; bool multiLine; float fontHeight; int left; int top; };
    // With the default justification the top indents match (40 - font height) / 2: 23 / 2
    // truncates to 11, 10 / 2 is 5, and -10 / 2 is -5. Key order matters: 'Multiline': 0 before
    // 'Font-Height' leaves a single line, but after it, multi-line is on. A numeric Border-Radius
    // leaves 0, while a style name resolves. 'FALSE' disables and 'no' does not. 'Read-Only' takes
    // '1' or 1 but not 'true'.
    const Case cases[] = {
        { "'Name': 'n'", 0, true, false, false, 17.0f, 10, 11 },
        { "'Border-Radius': 'inputBorderRadius'", 8, true, false, false, 17.0f, 10, 11 },
        { "'Border-Radius': 8", 0, true, false, false, 17.0f, 10, 11 },
        { "'Enabled': 'FALSE', 'Read-Only': '1'", 0, false, true, false, 17.0f, 10, 11 },
        { "'Enabled': 'no', 'Read-Only': 'true'", 0, true, false, false, 17.0f, 10, 11 },
        { "'Read-Only': 1", 0, true, true, false, 17.0f, 10, 11 },
        { "'Multiline': 0, 'Font-Height': 30", 0, true, false, false, 30.0f, 10, 5 },
        { "'Font-Height': 30, 'Multiline': 0", 0, true, false, true, 30.0f, 10, 5 },
        { "'Font-Height': 50, 'IndentX': 4", 0, true, false, false, 50.0f, 4, -5 },
        { "'Justification': 'top-left', 'IndentX': 4", 0, true, false, false, 17.0f, 8, 5 },
        { "'Justification': 'Top-Left', 'JUSTIFICATION': 'Centred'", 0, true, false, false, 17.0f, 10, 11 },
    };

    for (const auto& c : cases)
    {
        auto& field = input (c.keys);
        EXPECT_EQ (field.borderRadius, c.radius) << c.keys;
        EXPECT_EQ (field.isEnabled(), c.enabled) << c.keys;
        EXPECT_EQ (field.isReadOnly(), c.readOnly) << c.keys;
        EXPECT_EQ (field.isMultiLine(), c.multiLine) << c.keys;
        EXPECT_FLOAT_EQ (field.getFont().getHeight(), c.fontHeight) << c.keys;
        EXPECT_EQ (field.getLeftIndent(), c.left) << c.keys;
        EXPECT_EQ (field.getTopIndent(), c.top) << c.keys;
        // Each built editor is expected visible and parented to the fixture's view.
        EXPECT_TRUE (field.isVisible()) << c.keys;
        EXPECT_EQ (field.getParentComponent(), view.get()) << c.keys;
    }
}

TEST_F (InputKeysTest, RestrictionsAndPasswordCharacter)
{
    struct Case { const char* keys; juce::String inserted; juce::String kept; juce::juce_wchar password; };
    // With no restriction, 257 characters are cut to 256. 'BPM' keeps "12." from "1a2.3", and a
    // lower-case 'input-restriction' after it does not override it. An empty restriction keeps
    // everything. Only the option 'password' sets a password character, U+2022.
    const Case cases[] = {
        { "'Name': 'n'", juce::String::repeatedString ("x", 257), juce::String::repeatedString ("x", 256), 0 },
        { "'Input-Restriction': 'BPM'", "1a2.3", "12.", 0 },
        { "'Input-Restriction': 'BPM', 'input-restriction': 'none'", "1a2.3", "12.", 0 },
        { "'Input-Restriction': ''", "1a2.3", "1a2.3", 0 },
        { "'Option': 'password'", "pw", "pw", 0x2022 },
        { "'Option': 'Secret'", "pw", "pw", 0 },
    };

    for (const auto& c : cases)
    {
        auto& field = input (c.keys);
        // Text goes in through insertTextAtCaret, so length limits and restrictions apply as they
        // would to typing.
        field.insertTextAtCaret (c.inserted);
        EXPECT_EQ (field.getText(), c.kept) << c.keys;
        EXPECT_EQ (field.getPasswordCharacter(), c.password) << c.keys;
    }
}

TEST_F (InputKeysTest, NamesWithATildeGetAFreshIdentifier)
{
    // Here the later, upper-case 'NAME' wins and gets the "Input." prefix. With no name key at
    // all, the name stays empty.
    EXPECT_EQ (input ("'Name': 'Plain', 'NAME': 'Later'").getName(), "Input.Later");
    EXPECT_EQ (input ("'Text': 'x'").getName(), "");

    // A name ending in '~' gets a fresh identifier appended on each build, so two identical
    // descriptions give different names.
    const auto first = input ("'Name': 'Row~'").getName();
    const auto second = input ("'Name': 'Row~'").getName();
    EXPECT_NE (first, second);

    // randomIdentifierText() is held to the same shape as the built names.
    for (const auto& name : { first, second, "Input.Row~" + randomIdentifierText() })
    {
        ASSERT_TRUE (name.startsWith ("Input.Row~")) << name;
        const auto id = name.fromFirstOccurrenceOf ("~", false, false);
        juce::StringArray groups;
        groups.addTokens (id, "-", "");

        // The shape is an RFC 4122 version-4 UUID in upper-case hex: 36 characters in groups of 8,
        // 4, 4, 4 and 12. The third group starts with '4' and the fourth with 8, 9, A or B.
        ASSERT_EQ (id.length(), 36) << id;
        ASSERT_EQ (groups.size(), 5) << id;
        juce::String lengths;
        for (const auto& group : groups)
            lengths << group.length() << " ";

        EXPECT_EQ (lengths, "8 4 4 4 12 ") << id;
        EXPECT_TRUE (id.removeCharacters ("-").containsOnly ("0123456789ABCDEF")) << id;
        EXPECT_EQ (groups[2][0], '4') << id;
        EXPECT_TRUE (juce::String ("89AB").containsChar (groups[3][0])) << id;
    }
}

TEST_F (InputKeysTest, TheTempoInputReportsNoChange)
{
    juce::StringArray reported;
    ActionRegistry::registerAction ("Typed", [&reported] (void* text) { reported.add (*static_cast<juce::String*> (text)); });

    // 'BPM' and 'bpm' differ only in case, and only the lower-case one is expected to report.
    auto& tempo = input ("'Name': 'BPM', 'OnChange': 'Typed'");
    auto& lower = input ("'Name': 'bpm', 'OnChange': 'Typed'");
    tempo.insertTextAtCaret ("120");
    lower.insertTextAtCaret ("90");

    // Reports arrive asynchronously, so the wait runs until "90" shows up. The list must then hold
    // "90" alone, so "120" was never reported.
    ASSERT_TRUE (runUntil ([&reported] { return reported.contains ("90"); }));
    EXPECT_EQ (reported, juce::StringArray ({ "90" }));
}

TEST_F (InputKeysTest, AnActionRegisteredAfterBuildingCountsAndAnUnknownOneIsSkipped)
{
    // Counts text changes to prove the first edit went through while "Typed" had no reporting
    // action.
    struct Counter final : juce::TextEditor::Listener
    {
        void textEditorTextChanged (juce::TextEditor&) override { ++changes; }
        int changes = 0;
    } counter;

    auto& field = input ("'OnChange': 'Typed'");
    field.addListener (&counter);
    field.insertTextAtCaret ("a");
    ASSERT_TRUE (runUntil ([&counter] { return counter.changes == 1; }));

    juce::StringArray reported;
    // Registered after the build, yet the next change must reach it, so the action is looked up
    // when the text changes.
    ActionRegistry::registerAction ("Typed", [&reported] (void* text) { reported.add (*static_cast<juce::String*> (text)); });
    field.insertTextAtCaret ("b");

    ASSERT_TRUE (runUntil ([&reported] { return ! reported.isEmpty(); }));
    // The report carries the editor's whole text, "ab", not just the inserted "b".
    EXPECT_EQ (reported, juce::StringArray ({ "ab" }));
    // The listener is local while the editor lives on in the view, so it must be detached here.
    field.removeListener (&counter);
}

TEST_F (InputKeysTest, WithoutAViewTheCallerOwnsTheInput)
{
    juce::Component parent;
    // With a null view the component still gets the given parent, and this unique_ptr owns and
    // deletes it.
    std::unique_ptr<juce::Component> made (builder->createComponent (nullptr, &parent, object ("{'Type': 'Input', 'Name': 'Loose'}")));
    ASSERT_NE (dynamic_cast<TextEditorExt*> (made.get()), nullptr);
    EXPECT_EQ (made->getParentComponent(), &parent);
    EXPECT_EQ (made->getName(), "Input.Loose");
}
} // namespace
} // namespace sv::test
