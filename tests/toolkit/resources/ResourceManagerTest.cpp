/*
 * Tests four things: how embedded resource names split into a stem and a kind, what the host and
 * relay embedded sets hold, how loading picks between the embedded set and a configured resource
 * folder, and how the JSON index and reader behave. A name splits at underscores, with the stem
 * before the first one and the kind after it. A usable folder under LOCATION_OF_RESOURCE_FOLDER
 * replaces the embedded set entirely, while no key, an empty one or a missing path falls back to
 * it. Each loading test sets both sources and then calls loadResources before loadIcons.
 */
#include "tests/support/TestEnvironment.h"
#include "tests/toolkit/support/ToolkitFixture.h"
#include "toolkit/config/ConfigStore.h"
#include "toolkit/resources/JsonText.h"

namespace sv::test
{
namespace
{
// Copies the set's name table in its own order.
juce::StringArray namesOf (const EmbeddedResources& set)
{
    juce::StringArray names;

    for (int i = 0; i < set.namedResourceListSize; ++i)
        names.add (set.namedResourceList[i]);

    return names;
}

// The same 39 stems as the artwork test; both embedded sets carry each one as stem plus '_svg'.
juce::StringArray iconStems()
{
    return juce::StringArray::fromTokens ("Add ArrowDown ArrowUp Camera Chat Check Community Cursor CursorHand Glass "
                                          "Help Hub InfoIcon Lock LogoShield Loop Menu Metronome MyStudio Notification "
                                          "Option Pause Play Projects Record Redo Rename SampleLibrary Settings Son "
                                          "SonvellaLogo SonvellaLogoText Stop Studio Support Undo Unlock Vella X",
                                          " ", "");
}

// Only the first two pieces count, so 'Two_part_svg' gives kind 'part'. A name with no underscore
// is all stem and has no kind.
TEST (ResourceNameTest, SecondPieceIsTheKindAndFirstPieceTheStem)
{
    struct Case { const char* name; const char* kind; const char* stem; };
    const Case cases[] = {
        { "AvenirBook_otf", "otf", "AvenirBook" },
        { "_otf", "otf", "" },
        { "Check_svg", "svg", "Check" },
        { "Two_part_svg", "part", "Two" },
        { "single", "", "single" },
        { "config_template_txt", "template", "config" },
        { "SV_App_Icon128x18_png", "App", "SV" },
        { "MainView_JSON", "JSON", "MainView" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (resourceKind (c.name), juce::String (c.kind)) << c.name;
        EXPECT_EQ (resourceStem (c.name), juce::String (c.stem)) << c.name;
    }

    // Unlike resourceKind's result, this check ignores letter case.
    EXPECT_TRUE (hasResourceKind ("MainView_JSON", "json"));
}

// Ten named resources plus the 39 icons make forty-nine.
TEST (EmbeddedSetTest, HostSetHoldsItsFortyNineResources)
{
    juce::StringArray expected { "AudioSettingsView_json", "FailLoadView_json", "InitialView_json", "GlobalStyle_json",
                                 "AvenirBook_otf", "AvenirMedium_otf", "AvenirRoman_otf",
                                 "config_template_txt", "SV_App_Icon128x18_png", "SV_App_Icon256x256_png" };

    for (const auto& stem : iconStems())
        expected.add (stem + "_svg");

    // Both lists are sorted with case counting, so the names must match exactly but in any order.
    auto names = namesOf (hostResources());
    names.sort (false);
    expected.sort (false);
    EXPECT_EQ (names, expected);
}

// 52 in all, with the relay's own main view, config and terms texts, and no InitialView.
TEST (EmbeddedSetTest, RelaySetAddsItsOwnResources)
{
    const auto names = namesOf (relayResources());
    EXPECT_EQ (names.size(), 52);

    for (const auto* name : { "config_txt", "terms_txt", "MainView_json", "GlobalStyle_json", "CheckCircle_svg",
                              "Mac_Installer_dark_png", "Mac_Installer_light_png" })
        EXPECT_TRUE (names.contains (name)) << name;

    EXPECT_FALSE (names.contains ("InitialView_json"));
}

TEST (EmbeddedSetTest, LookupFollowsItsContract)
{
    const auto set = hostResources();
    // Starts at a non-zero value so each failed lookup, including one with a null name, is seen to
    // reset the size to 0.
    auto size = 123;

    EXPECT_EQ (set.getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    size = 123;
    EXPECT_EQ (set.getNamedResource ("", size), nullptr);
    EXPECT_EQ (size, 0);
    size = 123;
    EXPECT_EQ (set.getNamedResource ("NoSuchThing_json", size), nullptr);
    EXPECT_EQ (size, 0);

    // Every resource is followed by one zero byte outside its size.
    for (const auto& name : namesOf (set))
    {
        const auto* data = set.getNamedResource (name.toRawUTF8(), size);
        ASSERT_NE (data, nullptr) << name;
        EXPECT_GT (size, 0) << name;
        EXPECT_EQ (data[size], 0) << name;
    }

    // The view descriptions keep their CR LF line ends.
    const auto* text = set.getNamedResource ("InitialView_json", size);
    EXPECT_TRUE (juce::String (text, (size_t) size).contains ("\r\n"));
}

class ResourceLoadingTest : public ToolkitTest
{
protected:
    // Stores the folder setting in the config store singleton, which is where loading looks for
    // it.
    void useFolder (const juce::String& path) { ConfigStore::instance().set ("LOCATION_OF_RESOURCE_FOLDER", path); }

    // Copies the embedded book face into a file so that a folder can supply a real font. An ASSERT
    // inside this void helper returns only from the helper.
    static void writeFontTo (const juce::File& file)
    {
        auto size = 0;
        const auto* data = hostResources().getNamedResource ("AvenirBook_otf", size);
        ASSERT_NE (data, nullptr);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (data, (size_t) size));
    }

    // Counts only the 39 known stems, so icons stored under other names are not counted.
    static int countIcons (const ComponentBuilder& b)
    {
        auto count = 0;

        for (const auto& stem : iconStems())
            count += b.getDrawable (stem) != nullptr ? 1 : 0;

        return count;
    }
};

TEST_F (ResourceLoadingTest, WithoutAFolderTheEmbeddedSetIsLoaded)
{
    // No key, an empty key and a missing path all fall back.
    for (const auto* folder : { "<none>", "", "/no/such/folder/anywhere" })
    {
        TearDown();
        SetUp();
        setEmbeddedResources (hostResources());

        if (juce::String (folder) != "<none>")
            useFolder (folder);

        resources->loadResources();
        builder->loadIcons();

        // The host set gives three views, one Global document and all 39 icons.
        EXPECT_EQ (resources->getJsonList ("View").size(), 3) << folder;
        EXPECT_EQ (resources->getJsonList ("Global").size(), 1) << folder;
        EXPECT_EQ (countIcons (*builder), 39) << folder;
        EXPECT_NE (resources->getFont ("AvenirBook").getTypefaceName(), juce::Font().getTypefaceName()) << folder;
        EXPECT_NE (resources->getFont ("AvenirRoman").getTypefacePtr(), nullptr) << folder;
    }

    // Names are matched by their exact text.
    EXPECT_NE (builder->getDrawable ("Check"), nullptr);
    EXPECT_EQ (builder->getDrawable ("check"), nullptr);
    // Loaded fonts come back at a height of 14.
    EXPECT_EQ (resources->getFont ("AvenirBook").getHeight(), 14.0f);
    EXPECT_EQ (resources->getFont ("avenirbook").getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_TRUE (resources->getJsonList ("Component").isEmpty());
}

// A folder is searched through all its subfolders, and files are taken by extension in any case: a
// .json under Fonts is still a style document, and a .JSON under Views is still a view. A file
// that does not parse is dropped, and nothing from the embedded set remains.
TEST_F (ResourceLoadingTest, AFolderReplacesTheWholeEmbeddedSet)
{
    setEmbeddedResources (hostResources());
    const auto folder = makeTempFolder ("res");
    for (const auto* sub : { "Views", "Fonts", "Icons" })
        folder.getChildFile (sub).createDirectory();

    folder.getChildFile ("Views/Only.JSON").replaceWithText ("{\"View\": {\"Name\": \"Only\"}}");
    folder.getChildFile ("Fonts/Extra.json").replaceWithText ("{\"Global\": {\"Shade\": \"#010203\"}}");
    folder.getChildFile ("broken.json").replaceWithText ("{ not json");
    folder.getChildFile ("Icons/Play.SVG").replaceWithText (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" height="4"/></svg>)");
    folder.getChildFile ("Icons/NotSvg.svg").replaceWithText ("<html/>");
    writeFontTo (folder.getChildFile ("Fonts/AvenirBook.OTF"));
    useFolder (folder.getFullPathName());

    resources->loadResources();
    builder->loadIcons();

    const auto viewsFound = resources->getJsonList ("View");
    ASSERT_EQ (viewsFound.size(), 1);
    EXPECT_EQ (viewsFound[0]["View"]["Name"].toString(), "Only");
    EXPECT_EQ (resources->getStyleValue ("Global", "shade").toString(), "#010203");
    EXPECT_TRUE (resources->getStyleValue ("Global", "PrimaryTextColor").isVoid());
    EXPECT_NE (builder->getDrawable ("Play"), nullptr);
    EXPECT_EQ (builder->getDrawable ("NotSvg"), nullptr);
    EXPECT_EQ (builder->getDrawable ("Check"), nullptr);
    EXPECT_NE (resources->getFont ("AvenirBook").getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_EQ (resources->getFont ("AvenirMedium").getTypefaceName(), juce::Font().getTypefaceName());
}

// A path that names a file neither loads as a folder nor falls back, so nothing is loaded at all.
TEST_F (ResourceLoadingTest, AFileInsteadOfAFolderLoadsNothing)
{
    setEmbeddedResources (hostResources());
    const auto file = makeTempFolder ("res").getChildFile ("config.json");
    file.replaceWithText ("{\"View\": {\"Name\": \"X\"}}");
    useFolder (file.getFullPathName());

    resources->loadResources();
    builder->loadIcons();

    EXPECT_TRUE (resources->getJsonList ("View").isEmpty());
    EXPECT_EQ (countIcons (*builder), 0);
    EXPECT_EQ (resources->getFont ("AvenirBook").getTypefaceName(), juce::Font().getTypefaceName());
}

// With no set and no folder, an empty font name still gives the default font at height 14.
TEST_F (ResourceLoadingTest, TheEmptyNameHoldsTheDefaultFontAfterLoading)
{
    resources->loadResources();
    EXPECT_EQ (resources->getFont ("").getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_EQ (resources->getFont ("").getHeight(), 14.0f);
}

// A document is filed under every root key it has, so the first one sits in both the View and
// Global lists as the same object. A document that is not an object is filed nowhere.
TEST_F (ResourceLoadingTest, DocumentsAreFiledUnderEachRootAndSearchedWhole)
{
    addStyle ("{'View': {'Name': 'Both'}, 'Global': {'Nested': {'Deep': '#0A0B0C'}, 'PrimaryTextColor': '#FFFFFF', 'List': [1]}}");
    addStyle ("{'Global': {'PrimaryTextColor': '#000000', 'Second': 2}}");
    addStyle ("[1, 2]");
    addStyle ("{'Component': {'Type': 'Primary', 'Color': '#112233'}, 'Other': {'Type': 'Secondary'}}");

    // Root names are matched exactly; 'global' finds nothing.
    ASSERT_EQ (resources->getJsonList ("View").size(), 1);
    ASSERT_EQ (resources->getJsonList ("Global").size(), 2);
    EXPECT_EQ (resources->getJsonList ("View")[0].getDynamicObject(), resources->getJsonList ("Global")[0].getDynamicObject());
    EXPECT_TRUE (resources->getJsonList ("global").isEmpty());

    struct Case { const char* root; const char* key; juce::var expected; };
    const Case cases[] = {
        { "Global", "primarytextcolor", "#FFFFFF" }, // first document wins, key in any case
        { "Global", "Deep", "#0A0B0C" },             // nested objects are searched
        { "Global", "Name", "Both" },                // ...also outside the "Global" property
        { "Global", "Second", 2 },
        { "Global", "Global", {} },                  // an object is never a result
        { "Global", "Nested", {} },
        { "Global", "List", {} },                    // neither is an array
        { "global", "PrimaryTextColor", {} },        // root names are exact
    };

    for (const auto& c : cases)
        EXPECT_EQ (resources->getStyleValue (c.root, c.key), c.expected) << c.root << "/" << c.key;

    // findStyleEntry matches the key and the value in any case, but searches only the named root's
    // own entries, so the 'Other' entry is never found.
    EXPECT_EQ (resources->findStyleEntry ("Component", "type", "PRIMARY")["Color"].toString(), "#112233");
    EXPECT_TRUE (resources->findStyleEntry ("Component", "Type", "Secondary").isVoid());
    EXPECT_TRUE (resources->findStyleEntry ("Missing", "Type", "Primary").isVoid());
}

// Empty or malformed text gives void, and so does nesting deeper than maxJsonNesting. Brackets
// inside string literals do not count toward the depth.
TEST (JsonTextTest, RefusesWhatDoesNotParseOrNestsTooDeep)
{
    EXPECT_TRUE (parseJsonText ("").isVoid());
    EXPECT_TRUE (parseJsonText ("{ nope").isVoid());
    EXPECT_TRUE (parseJsonText ("{\"a\": [1, {\"b\": \"[[[[\"}]}").isObject());

    const auto nested = [] (int depth) { return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth); };
    // Exactly maxJsonNesting levels still parse, and one level more is refused.
    EXPECT_TRUE (parseJsonText (nested (maxJsonNesting)).isArray());
    EXPECT_TRUE (parseJsonText (nested (maxJsonNesting + 1)).isVoid());
    EXPECT_TRUE (parseJsonText (nested (200000)).isVoid());
    // Exponents too long for JUCE's reader are bounded; string literals keep theirs.
    const auto huge = parseJsonText ("{\"big\": 1e99999999999, \"small\": -2E-000000000000000000001, \"text\": \"1e99999999999\"}");
    EXPECT_EQ ((double) huge["big"], std::numeric_limits<double>::infinity());
    // A long exponent whose value is small keeps its value, so -2E-0…01 is still -0.2.
    EXPECT_EQ ((double) huge["small"], -2.0e-1);
    EXPECT_EQ (huge["text"].toString(), "1e99999999999");
    // A long exponent digit run becomes four nines with its sign kept. Neither the digits after
    // 'Ee' nor the short exponent in '1.e5' change.
    EXPECT_EQ (boundExponents ("3e-123456789012"), "3e-9999");
    EXPECT_EQ (boundExponents ("Ee12345 1.e5"), "Ee12345 1.e5");

    // Quote characters inside strings of the other kind do not hide brackets.
    EXPECT_TRUE (parseJsonText ("['\"'," + nested (200000) + "]").isVoid());
}
} // namespace
} // namespace sv::test
