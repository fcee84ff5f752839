#include "tests/support/BuildPaths.h"
#include "tests/support/TestEnvironment.h"
#include "tests/toolkit/support/ToolkitFixture.h"
#include "toolkit/config/ConfigStore.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/views/ViewRecord.h"
#include "toolkit/widgets/InputComponent.h"
#include "toolkit/widgets/TextEditorExt.h"

#include <algorithm>
#include <limits>
#include <map>

namespace sv::test
{
namespace
{
const char* const actionNames[] = { "Changed", "Entered", "Searched", "Sent" };

/** The views of the test's resource folder, loaded as a deliverable loads
    them, with the actions they name recording what they were given. */
class InputViewTest : public ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ConfigStore::instance().set ("LOCATION_OF_RESOURCE_FOLDER", paths::inputTestResources());
        resources->loadResources();
        builder->registerTypes();
        useTestViews();

        for (const auto* name : actionNames)
            ActionRegistry::registerAction (name, [this, key = juce::String (name)] (void* text)
            {
                calls[key].add (*static_cast<juce::String*> (text));
                callTimes[key].add (juce::Time::getMillisecondCounterHiRes());
            });

        views->loadAllViews();

        // The change that "Text" reports after building, when "OnChange" came first.
        ASSERT_TRUE (runUntil ([this] { return calls["Changed"].contains ("start"); }));
        reportsAfterBuild = calls["Changed"];
        calls.clear();
    }

    void TearDown() override
    {
        for (const auto* name : actionNames)
            ActionRegistry::registerAction (name, {});

        EventBus::destroy();
        ToolkitTest::TearDown();
    }

    ViewComponent& loaded (const juce::String& name)
    {
        auto* record = views->findView (name);
        EXPECT_NE (record, nullptr) << name;
        return *record->view;
    }

    static TextEditorExt& input (ViewComponent& owner, const juce::String& name)
    {
        auto* found = dynamic_cast<TextEditorExt*> (owner.findComponent (name));
        EXPECT_NE (found, nullptr) << name;
        return *found;
    }

    /** Puts the view in a window on screen (Xvfb) and gives the input the focus. */
    static bool focus (ViewComponent& owner, TextEditorExt& field)
    {
        if (! owner.isOnDesktop())
        {
            owner.addToDesktop (0);
            owner.setVisible (true);
        }

        return runUntil ([&field]
        {
            field.grabKeyboardFocus();
            return field.hasKeyboardFocus (false);
        });
    }

    /** A key press delivered by the window to whatever has the focus. */
    static void press (TextEditorExt& field, const juce::KeyPress& key)
    {
        ASSERT_NE (field.getPeer(), nullptr);
        field.getPeer()->handleKeyPress (key);
    }

    static void type (TextEditorExt& field, const juce::String& text)
    {
        for (auto character : text)
            press (field, juce::KeyPress ((int) character, juce::ModifierKeys(), character));
    }

    /** The delayed input after one typed character, its report still due.
        While the wait runs the loop, the delay is out of reach: a loop that
        stalls past it would report the change before the wait looks. It is
        back when this returns, and no loop runs before the caller acts. */
    TextEditorExt* searchWithPendingChange (const juce::String& character)
    {
        auto& typing = loaded ("InputTyping");
        auto& search = input (typing, "Search");
        EXPECT_TRUE (focus (typing, search));

        const auto delay = search.onChangeDelay;
        search.onChangeDelay = std::numeric_limits<float>::max();
        type (search, character);
        EXPECT_TRUE (runUntil ([&search] { return search.hasPendingChange(); }));
        search.onChangeDelay = delay;
        return &search;
    }

    std::map<juce::String, juce::StringArray> calls;
    std::map<juce::String, juce::Array<double>> callTimes;
    juce::StringArray reportsAfterBuild;
};

bool isGrey (juce::Colour c) { return c.getRed() == c.getGreen() && c.getGreen() == c.getBlue(); }

// Edge pixels of a stroked outline may lose a step or two to anti-aliasing.
::testing::AssertionResult near (juce::Colour actual, juce::uint32 expected)
{
    const juce::Colour e (expected);
    const auto off = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) > 3; };

    if (off (actual.getAlpha(), e.getAlpha()) || off (actual.getRed(), e.getRed())
        || off (actual.getGreen(), e.getGreen()) || off (actual.getBlue(), e.getBlue()))
        return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << e.toDisplayString (true);

    return ::testing::AssertionSuccess();
}

TEST_F (InputViewTest, BackgroundAndOutlineFollowTheirKeysAndTheFocus)
{
    auto& drawing = loaded ("InputDrawing");
    auto& field = input (drawing, "Field");

    auto image = render (field);
    EXPECT_EQ (image.getPixelAt (190, 20).getARGB(), 0xFF203040u);
    EXPECT_TRUE (near (image.getPixelAt (0, 20), 0xFFFF0000u));
    EXPECT_TRUE (near (image.getPixelAt (199, 20), 0xFFFF0000u));
    EXPECT_TRUE (near (image.getPixelAt (100, 39), 0xFFFF0000u));

    // No colour keys: opaque black inside and out.
    auto plain = render (input (drawing, "Plain"));
    EXPECT_EQ (plain.getPixelAt (190, 20).getARGB(), 0xFF000000u);
    EXPECT_TRUE (near (plain.getPixelAt (0, 20), 0xFF000000u));

    // A style opacity of 0.5 and a style radius of 8: the corner stays clear.
    auto rounded = render (input (drawing, "Rounded"));
    EXPECT_TRUE (near (rounded.getPixelAt (100, 20), 0x80FFFFFF));
    EXPECT_LT (rounded.getPixelAt (0, 0).getAlpha(), 0x10);

    ASSERT_TRUE (focus (drawing, field));
    const auto focusedColour = field.findColour (juce::TextEditor::focusedOutlineColourId);
    ASSERT_NE (focusedColour, juce::Colour (0xFFFF0000));
    EXPECT_TRUE (near (render (field).getPixelAt (0, 20), focusedColour.getARGB()));

    press (field, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (field.hasKeyboardFocus (true));
    EXPECT_TRUE (near (render (field).getPixelAt (0, 20), 0xFFFF0000u));

    // A read-only input keeps its plain outline while focused.
    ASSERT_TRUE (focus (drawing, field));
    field.setReadOnly (true);
    EXPECT_TRUE (near (render (field).getPixelAt (0, 20), 0xFFFF0000u));
}

TEST_F (InputViewTest, HintShowsWhileEmptyAndGoesWithTheFirstCharacter)
{
    auto& drawing = loaded ("InputDrawing");
    auto& plain = input (drawing, "Plain");

    // Half-transparent white over black: grey no brighter than 0x80, 10 pixels in.
    auto image = render (plain);
    auto leftmost = 1000;
    auto brightest = 0;

    for (int y = 2; y < 38; ++y)
    {
        for (int x = 2; x < 198; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (pixel.getARGB() == 0xFF000000u)
                continue;

            EXPECT_TRUE (isGrey (pixel)) << x << "," << y;
            leftmost = juce::jmin (leftmost, x);
            brightest = juce::jmax (brightest, (int) pixel.getRed());
        }
    }

    EXPECT_GE (leftmost, 10);
    EXPECT_LE (leftmost, 14);
    EXPECT_GE (brightest, 0x40);
    EXPECT_LE (brightest, 0x81);

    const auto drawnBeyond = [&plain] (int fromX)
    {
        auto snapshot = render (plain);

        for (int y = 2; y < 38; ++y)
            for (int x = fromX; x < 198; ++x)
                if (snapshot.getPixelAt (x, y).getARGB() != 0xFF000000u)
                    return true;

        return false;
    };

    ASSERT_TRUE (drawnBeyond (40));

    // Also while focused; one typed "." then leaves only itself near the left.
    ASSERT_TRUE (focus (drawing, plain));
    EXPECT_TRUE (drawnBeyond (40));
    type (plain, ".");
    juce::Component::unfocusAllComponents();
    EXPECT_EQ (plain.getText(), ".");
    EXPECT_FALSE (drawnBeyond (40));
}

TEST_F (InputViewTest, TypingRespectsRestrictionsAndLength)
{
    auto& typing = loaded ("InputTyping");

    struct Case { const char* name; juce::String typed; juce::String expected; };
    const Case cases[] = {
        { "Tempo", "12a.45", "12." },
        { "Tempo", "x9 9", "99" },
        { "Free", juce::String::repeatedString ("ab", 150), juce::String::repeatedString ("ab", 128) },
    };

    for (const auto& c : cases)
    {
        auto& field = input (typing, c.name);
        field.clear();
        ASSERT_TRUE (focus (typing, field)) << c.name;
        type (field, c.typed);
        EXPECT_EQ (field.getText(), c.expected) << c.name;
    }
}

TEST_F (InputViewTest, PasswordModeHidesTheTextButKeepsIt)
{
    auto& typing = loaded ("InputTyping");

    const auto typedImage = [&] (const char* name, const juce::String& text)
    {
        auto& field = input (typing, name);
        field.clear();
        EXPECT_TRUE (focus (typing, field));
        type (field, text);
        EXPECT_EQ (field.getText(), text);
        juce::Component::unfocusAllComponents();  // no caret in the picture
        return render (field);
    };

    const auto sameImage = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    };

    EXPECT_EQ (input (typing, "Secret").getPasswordCharacter(), (juce::juce_wchar) 0x2022);
    EXPECT_TRUE (sameImage (typedImage ("Secret", "iiii"), typedImage ("Secret", "WWWW")));
    EXPECT_FALSE (sameImage (typedImage ("Free", "iiii"), typedImage ("Free", "WWWW")));
}

TEST_F (InputViewTest, OnChangeReportsEachChangeWithoutADelay)
{
    auto& typing = loaded ("InputTyping");
    auto& free = input (typing, "Free");
    ASSERT_TRUE (focus (typing, free));

    // One report per change, with the text as it stands when the report runs.
    const juce::KeyPress keys[] = { juce::KeyPress ('a', {}, 'a'), juce::KeyPress ('b', {}, 'b'), juce::KeyPress (juce::KeyPress::backspaceKey) };

    for (const auto& key : keys)
    {
        const auto before = calls["Changed"].size();
        press (free, key);
        ASSERT_TRUE (runUntil ([this, before] { return calls["Changed"].size() > before; }));
    }

    // A quiet window: no further report may come.
    runUntil ([] { return false; }, 100);
    EXPECT_EQ (calls["Changed"].joinIntoString ("|"), "a|ab|a");

    // "OnChange" before "Text" reported the initial text once; "Text" first reported nothing.
    EXPECT_EQ (reportsAfterBuild, juce::StringArray ({ "start" }));
    auto& quiet = input (typing, "Quiet");
    ASSERT_TRUE (focus (typing, quiet));
    type (quiet, "!");
    ASSERT_TRUE (runUntil ([this] { return calls["Changed"].size() >= 4; }));
    EXPECT_EQ (calls["Changed"][3], "quiet start!");
    EXPECT_FALSE (calls["Changed"].contains ("quiet start"));
}

TEST_F (InputViewTest, OnChangeWithATimerReportsOnceAfterTheTextRests)
{
    auto& typing = loaded ("InputTyping");
    auto& search = input (typing, "Search");
    ASSERT_TRUE (focus (typing, search));
    EXPECT_FLOAT_EQ (search.onChangeDelay, 300.0f);

    type (search, "abc");
    ASSERT_TRUE (runUntil ([this] { return calls["Searched"].size() >= 1; }));
    EXPECT_EQ (calls["Searched"], juce::StringArray ({ "abc" }));
    EXPECT_GE (callTimes["Searched"][0] - search.lastChangeMs, 300.0);

    // Nothing is left to report, so no later tick can report again.
    EXPECT_FALSE (search.hasPendingChange());
    EXPECT_FALSE (search.isTimerRunning());
}

TEST_F (InputViewTest, HidingAnInputStopsItsTimerAndReportsThePendingChange)
{
    auto& search = *searchWithPendingChange ("x");
    ASSERT_TRUE (search.hasPendingChange());
    search.setVisible (false);

    EXPECT_FALSE (search.isTimerRunning());
    EXPECT_EQ (calls["Searched"], juce::StringArray ({ "x" }));
    // A quiet window, past the delay: no second report may come.
    runUntil ([] { return false; }, 700);
    EXPECT_EQ (calls["Searched"].size(), 1);
}

TEST_F (InputViewTest, DeletingAnInputWithAPendingChangeReportsNothing)
{
    auto* search = searchWithPendingChange ("g");
    ASSERT_TRUE (search->hasPendingChange());

    auto& owned = loaded ("InputTyping").components;
    owned.erase (std::find_if (owned.begin(), owned.end(), [search] (const auto& c) { return c.get() == search; }));

    // Well past the delay: no tick reaches the deleted input (the sanitizer would tell).
    runUntil ([] { return false; }, 700);
    EXPECT_TRUE (calls["Searched"].isEmpty());
}

TEST_F (InputViewTest, ReturnRunsOnEnterAndEscapeDropsTheFocus)
{
    auto& typing = loaded ("InputTyping");

    struct Case { const char* name; const char* action; juce::String textAfter; };
    const Case cases[] = {
        { "Free", "Entered", "hi" },
        { "Message", "Sent", "" },     // "ClearInputOnEnter"; no new line in a multi-line input
        { "Tempo", nullptr, "1" },     // no "OnEnter": Return does nothing
    };

    for (const auto& c : cases)
    {
        auto& field = input (typing, c.name);
        ASSERT_TRUE (focus (typing, field)) << c.name;
        type (field, c.action != nullptr ? "hi" : "1");
        press (field, juce::KeyPress (juce::KeyPress::returnKey));

        EXPECT_EQ (field.getText(), c.textAfter) << c.name;

        if (c.action != nullptr)
        {
            EXPECT_EQ (calls[c.action], juce::StringArray ({ "hi" })) << c.name;
        }

        press (field, juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr) << c.name;
    }

}

TEST_F (InputViewTest, LockAndUnlockThroughTheEventBus)
{
    auto& typing = loaded ("InputTyping");
    auto& free = input (typing, "Free");
    ASSERT_TRUE (focus (typing, free));
    EventBus::create();
    EventBus::addListener (&typing);

    EventBus::send ("ui_component_lock~Input.Free");
    ASSERT_TRUE (runUntil ([&free] { return free.isReadOnly(); }));
    type (free, "no");
    EXPECT_EQ (free.getText(), "");

    EventBus::send ("UI_COMPONENT_UNLOCK~Input.free");
    ASSERT_TRUE (runUntil ([&free] { return ! free.isReadOnly(); }));
    type (free, "yes");
    EXPECT_EQ (free.getText(), "yes");

    EventBus::removeListener (&typing);
}

TEST_F (InputViewTest, MalformedEntriesBuildWhatTheyCan)
{
    auto& malformed = loaded ("InputMalformed");

    // Every entry gave an input, the nested one before the input that holds it.
    juce::StringArray names;
    for (const auto& component : malformed.components)
        names.add (component->getName());

    ASSERT_EQ (names.size(), 8);
    EXPECT_TRUE (names[1].startsWith ("Input.")) << names[1];
    names.remove (1);
    EXPECT_EQ (names, juce::StringArray ({ "", "Input.Huge", "Input.Tiny", "Input.Words", "Input.Empty", "Input.Inner", "Input.Nested" }))
        << names.joinIntoString ("|");

    // Each takes text and paints (a corner of the huge one).
    for (const auto& component : malformed.components)
    {
        auto& field = *dynamic_cast<TextEditorExt*> (component.get());
        field.insertTextAtCaret ("typed");
        const auto snapshot = field.createComponentSnapshot ({ 0, 0, 300, 60 }, true, 1.0f);
        EXPECT_EQ (snapshot.getWidth(), juce::jmin (300, field.getWidth())) << field.getName();
    }

    auto& huge = input (malformed, "Huge");
    EXPECT_EQ (huge.getWidth(), 1000000);
    EXPECT_FLOAT_EQ (huge.getFont().getHeight(), 10000.0f);
    EXPECT_FLOAT_EQ (huge.onChangeDelay, 1.0e6f);
    EXPECT_EQ (huge.borderRadius, 0);

    // A negative "Global" radius would bulge the corners outward.
    EXPECT_EQ (input (malformed, "Tiny").borderRadius, 0);

    auto& words = input (malformed, "Words");
    EXPECT_FALSE (words.isReadOnly());
    EXPECT_EQ (words.getText(), "typed");
    EXPECT_FLOAT_EQ (words.getFont().getHeight(), 0.1f);
    // An empty colour text reads as the digits "FF" alone: blue.
    EXPECT_EQ (words.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xFF0000FFu);

    auto& empty = input (malformed, "Empty");
    EXPECT_EQ (empty.findColour (juce::TextEditor::backgroundColourId).getAlpha(), 0);
    EXPECT_FLOAT_EQ (empty.onChangeDelay, 0.0f);
}
} // namespace
} // namespace sv::test
