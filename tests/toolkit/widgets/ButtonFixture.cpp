/*
 * Gives each button test a fresh resource folder holding a style, three SVG icons and a bundled
 * font, writes or copies view descriptions into it, loads the folder through the toolkit and keeps
 * the built view for lookups and pixel probes. SetUp creates the process-wide state and flag
 * stores after the base setup. releaseEverything drops the loaded view, the base services, both
 * stores and the settings files, and startAgain recreates the base and stores, so a test can act
 * out a quit and a new run. Actions added with recordAction append their argument to actionCalls
 * and lose their handlers in TearDown.
 */
#include "tests/toolkit/widgets/ButtonFixture.h"

#include "tests/support/TestEnvironment.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"

namespace sv::test
{
namespace
{
// The viewBox is 10 by 10 and the rectangle spans the full height, so a width of 10 fills the icon
// and a width of 5 fills only its left half, as Half.svg does.
juce::String svgRect (int width)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect x=\"0\" y=\"0\" width=\""
         + juce::String (width) + "\" height=\"10\"/></svg>";
}
} // namespace

void ButtonTest::SetUp()
{
    ToolkitTest::SetUp();
    ProcessWide<StateStore>::create();
    ProcessWide<FlagStore>::create();
    settingsStore().setStorageParameters ({});
    folder = makeTempFolder ("buttons");

    // "Backdrop" here is the same colour as the backdrop constant, so onBackdrop and the view's
    // background agree.
    folder.getChildFile ("Style.json").replaceWithText (
        R"({"Global": {"Backdrop": "#2040C0", "PrimaryButtonColor": "#04C564", "Half": 0.5, "ButtontBorderRadius": 25}})");
    folder.getChildFile ("Check.svg").replaceWithText (svgRect (10));
    folder.getChildFile ("Square.svg").replaceWithText (svgRect (10));
    folder.getChildFile ("Half.svg").replaceWithText (svgRect (5));

    // A real font, so that text draws solid strokes.
    auto size = 0;
    // getNamedResource writes the byte count into size, which replaceWithData needs below.
    const auto* data = hostResources().getNamedResource ("AvenirBook_otf", size);
    ASSERT_NE (data, nullptr);
    auto fontFile = folder.getChildFile ("Fonts/AvenirBook.otf");
    // The Fonts subfolder is created before the font is written into it.
    fontFile.getParentDirectory().createDirectory();
    ASSERT_TRUE (fontFile.replaceWithData (data, (size_t) size));
}

void ButtonTest::TearDown()
{
    // Each recorded name gets an empty handler, so no handler that captured this fixture is left
    // registered after the test.
    for (const auto& name : recordedActions)
        ActionRegistry::registerAction (name, {});

    recordedActions.clear();
    // Also runs the base TearDown and removes both stores.
    releaseEverything();
    settingsFolder().deleteRecursively();
    folder.deleteRecursively();
}

void ButtonTest::recordAction (const juce::String& name)
{
    // Keeping each name once means TearDown clears it once; recording the same name again just
    // replaces its handler.
    recordedActions.addIfNotAlreadyThere (name);
    ActionRegistry::registerAction (name, [this] (void* argument) { actionCalls.push_back (argument); });
}

void ButtonTest::releaseEverything()
{
    // Cleared before the base teardown so no pointer to a view from the released services remains.
    loaded = nullptr;
    ToolkitTest::TearDown();
    ProcessWide<FlagStore>::destroy();
    ProcessWide<StateStore>::destroy();
    settingsStore().closeFiles();
    settingsStore().setStorageParameters ({});
}

void ButtonTest::startAgain()
{
    ToolkitTest::SetUp();
    ProcessWide<StateStore>::create();
    ProcessWide<FlagStore>::create();
}

ViewComponent& ButtonTest::loadButtons (const juce::String& componentsJson)
{
    // Every single quote becomes a double quote, so {'Type': 'Button'} turns into valid JSON;
    // quotes inside values are converted as well.
    folder.getChildFile ("ButtonsView.json").replaceWithText (
        "{\"View\": {\"Name\": \"Buttons\", \"Type\": \"Main\", \"Width\": 400, \"Height\": 300, \"BackgroundColor\": \"Backdrop\","
        " \"Component\": [" + componentsJson.replaceCharacter ('\'', '"') + "]}}");

    return loadView ("Buttons");
}

ViewComponent& ButtonTest::loadFolder (const juce::File& source, const juce::String& viewName)
{
    // Only the top level of the source is copied, and files of the same name, such as Style.json,
    // replace the fixture's. A failed copy is reported for that file and the view is still loaded.
    for (const auto& file : source.findChildFiles (juce::File::findFiles, false))
        EXPECT_TRUE (file.copyFileTo (folder.getChildFile (file.getFileName()))) << file.getFullPathName();

    return loadView (viewName);
}

ViewComponent& ButtonTest::loadView (const juce::String& viewName)
{
    loadResourceFolder (folder);

    auto* record = views->findView (viewName);
    loaded = record != nullptr ? record->view : nullptr;

    // When no view is built, the test is marked failed and the base fixture's view is returned, so
    // callers still get a reference.
    if (loaded == nullptr)
    {
        ADD_FAILURE() << "the view was not built";
        loaded = view.get();
    }

    return *loaded;
}

ShapeButtonExt& ButtonTest::button (const juce::String& name)
{
    // With no loaded view, or a component of another type, the lookup ends in the exception rather
    // than a null reference.
    auto* found = loaded != nullptr ? dynamic_cast<ShapeButtonExt*> (loaded->findComponent (name)) : nullptr;

    if (found == nullptr)
        throw std::runtime_error (("no button " + name).toStdString());

    return *found;
}

juce::Colour ButtonTest::pixelAt (int x, int y)
{
    // The whole view is rendered again on every call, so a change made since the last probe shows.
    return render (*loaded).getPixelAt (x, y);
}

int ButtonTest::countPixels (juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    const auto image = render (*loaded);
    auto count = 0;

    // The area is half-open: its right and bottom edges are not counted.
    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x)
            count += coloursNear (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;

    return count;
}

juce::Colour onBackdrop (juce::Colour colour)
{
    // For example, a half-transparent white blends halfway between the backdrop and white.
    return backdrop.overlaidWith (colour);
}

::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // Each channel, alpha included, must differ by at most tolerance, inclusive: with 2, a red of
    // 0x7E matches 0x80 but 0x7D does not.
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
        && close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}
} // namespace sv::test
