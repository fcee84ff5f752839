#pragma once

#include "tests/support/MouseEvents.h"
#include "tests/toolkit/support/ToolkitFixture.h"
#include "toolkit/widgets/ShapeButtonExt.h"

namespace sv::test
{
/** Buttons built the way a deliverable builds them: a view description in a
    resource folder of the test (with a style, icons and a font), read through
    LOCATION_OF_RESOURCE_FOLDER, the view made by the test view hook. Flag and
    state stores exist; the settings folder is removed after each test. */
class ButtonTest : public ToolkitTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Writes a view "Buttons" (400 by 300, backdrop colour) holding the
        component objects (single quotes allowed), loads the folder and builds it. */
    ViewComponent& loadButtons (const juce::String& componentsJson);

    /** Copies the files of a resource folder of the test into the fixture's
        folder (its "Style.json" replaces the fixture's), loads the folder and
        returns the built view of that name. */
    ViewComponent& loadFolder (const juce::File& source, const juce::String& viewName);

    /** The button of the last loaded view with that name part; fails the test when absent. */
    ShapeButtonExt& button (const juce::String& name);

    /** Releases every toolkit service, the stores and the settings store, as a
        program does when it quits; startAgain sets them up as a new run does. */
    void releaseEverything();
    void startAgain();

    /** The view's pixels; the point is in view coordinates. */
    juce::Colour pixelAt (int x, int y);

    /** Pixels of the rectangle (view coordinates) within tolerance of the colour. */
    int countPixels (juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2);

    /** Registers an action that records its argument in actionCalls; it is
        emptied again after the test. */
    void recordAction (const juce::String& name);

    std::vector<void*> actionCalls;
    juce::StringArray recordedActions;

    juce::File folder;
    ViewComponent* loaded = nullptr;

private:
    ViewComponent& loadView (const juce::String& viewName);
};

/** The view's background ("Backdrop"), so that dark and transparent fills show. */
inline const juce::Colour backdrop { 0xFF2040C0 };

/** The colour as it shows over the backdrop. */
juce::Colour onBackdrop (juce::Colour colour);

/** Whether each channel is within the tolerance. */
::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 2);
} // namespace sv::test
