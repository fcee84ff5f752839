// The level meter: its segments on rendered pixels, its timer, its
// factories, and the level of a known signal on a real JACK device.
#include "host/views/HostComponentTypes.h"
#include "host/views/VUMeterComponent.h"
#include "tests/host/audio/AudioTestSupport.h"
#include "tests/support/JackServer.h"
#include "tests/support/JackSignalClient.h"
#include "tests/support/ProgramWait.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"
#include "toolkit/views/ViewComponent.h"
#include "toolkit/windows/DocumentWindowExt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace sv
{
namespace
{
// Tests the level meter by rendering it into a snapshot and reading one pixel at the centre of
// each segment, so a segment counts as lit only when that pixel is opaque and has the gradient
// colour expected for its index. Plain tests build the meter directly with a lambda that supplies
// the left and right levels. Timer tests put the meter in a desktop window and use test::runUntil
// to wait on the message loop until the period the meter reports changes. The fixture registers
// the toolkit's and the host's component types on the process-wide ComponentBuilder and builds
// components from JSON descriptions into a PlainView, whose two view hooks do nothing. The last
// test opens a JACK device through the fixture's audio manager and reads the input levels of a
// client that feeds a constant signal.
struct PlainView final : ViewComponent
{
    void viewShown() override {}
    void resetView() override {}
};

// 150 x 40: segments 10 pixels apart, bars 20 pixels high.
constexpr int meterWidth = 150, meterHeight = 40;

// Turns decibels into the linear amplitude the level source returns: fromDecibels (-3) is about
// 0.708 and fromDecibels (10) about 3.16, both used in the cases below.
float fromDecibels (float db) { return std::pow (10.0f, db / 20.0f); }

/** The colour of segment k: the meter's gradient (orange at 0, magenta at
    0.48, blue at 1) read from the right-hand end. */
juce::Colour expectedSegmentColour (int k)
{
    // A horizontal gradient from x 0 to x 1, so a position between 0 and 1 maps straight to a
    // colour along it.
    juce::ColourGradient gradient (juce::Colour (0xffff8a28), 0.0f, 0.0f, juce::Colour (0xff2da6f4), 1.0f, 0.0f, false);
    gradient.addColour (0.48, juce::Colour (0xffdd01b3));
    // Segment 0 reads position 1 (blue) and segment 14 reads position 0 (orange); segment 7 reads
    // 0.5, just past the magenta stop at 0.48.
    return gradient.getColourAtPosition ((14 - k) / 14.0);
}

/** Lit segments of one bar on the rendered pixels: every segment's centre
    must show its own colour or nothing at all. */
int litOnPixels (const juce::Image& image, bool topBar)
{
    int lit = 0;

    // Each segment is sampled at x = 10k + 6, inside its 10-pixel slot, so segment 3 is read at x
    // 36; the top bar is read at y 10 and the bottom bar at y 30, the middles of the two 20-pixel
    // bars.
    for (int k = 0; k < VUMeterComponent::numSegments; ++k)
    {
        const auto pixel = image.getPixelAt (10 * k + 6, topBar ? 10 : 30);

        // A fully transparent centre is an unlit segment; any other pixel must match the segment's
        // colour exactly, so a dimmed or wrongly coloured segment fails instead of counting as
        // lit.
        if (pixel.getAlpha() == 0)
            continue;

        EXPECT_EQ (pixel.getARGB(), expectedSegmentColour (k).getARGB()) << "segment " << k;
        ++lit;
    }

    return lit;
}

// Renders the meter's own local bounds without its children, giving the image that litOnPixels
// samples.
juce::Image render (VUMeterComponent& meter)
{
    return meter.createComponentSnapshot (meter.getLocalBounds(), false);
}

TEST (VUMeterComponentTest, LightsTheSegmentsOfEachLevelInTheirColours)
{
    // One rendering case: the levels the source returns, whether the meter is metering, and how
    // many segments the top (left) and bottom (right) bars should light.
    struct Case
    {
        const char* name;
        bool metering;
        VUMeterComponent::Levels levels;
        int left, right;
    };

    // Levels are linear. Both -100, the silence marker, and 0.0 light nothing, because toDecibels
    // maps both to -100. A level of 1.0 is exactly 0 dB and lights 10 segments, 10 dB lights all
    // 15, and -50 dB still lights 2.
    const Case cases[] = {
        { "-3 dB lights 0 to 8", true, { fromDecibels (-3.0f), -100.0f }, 9, 0 },
        { "above 8 dB lights all", true, { 0.0f, fromDecibels (10.0f) }, 0, 15 },
        { "0 dB is not above 0", true, { 1.0f, fromDecibels (-50.0f) }, 10, 2 },
        { "silence marker and zero", true, { -100.0f, 0.0f }, 0, 0 },
        { "not metering shows silence", false, { 1.0f, 1.0f }, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new meter for each case, so nothing drawn or timed in one case carries into the next;
        // the lambda returns the current case's levels.
        VUMeterComponent meter ([&] { return c.levels; });
        // With metering off the bars stay dark even at full level, as the last case checks.
        meter.metering = c.metering;
        meter.setSize (meterWidth, meterHeight);

        const auto image = render (meter);
        EXPECT_EQ (litOnPixels (image, true), c.left);
        EXPECT_EQ (litOnPixels (image, false), c.right);

        // Between segments and around the bars nothing is drawn.
        EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
        // (6, 0) lies in the top row, above the top bar.
        EXPECT_EQ (image.getPixelAt (6, 0).getAlpha(), 0);
    }

    // A default-constructed meter still answers segmentColour, and both ends must match the
    // gradient used by expectedSegmentColour.
    VUMeterComponent meter;
    EXPECT_EQ (meter.segmentColour (0).getARGB(), 0xff2da6f4u);
    EXPECT_EQ (meter.segmentColour (14).getARGB(), 0xffff8a28u);
}

TEST (VUMeterComponentTest, DecibelsAndSegmentCounts)
{
    // toDecibels clamps at -100: the marker itself, zero, and 1e-9 (which would be -180 dB) all
    // give -100, while 0.5 gives 20·log10 (0.5) ≈ -6.02.
    EXPECT_EQ (VUMeterComponent::toDecibels (-100.0f), -100.0f);
    EXPECT_EQ (VUMeterComponent::toDecibels (0.0f), -100.0f);
    EXPECT_EQ (VUMeterComponent::toDecibels (1.0e-9f), -100.0f);
    EXPECT_NEAR (VUMeterComponent::toDecibels (0.5f), -6.0206f, 1.0e-3);

    // No segment at -100, one just above it at -99, 14 at 8 dB, and all 15 once the level is above
    // 8 dB.
    EXPECT_EQ (VUMeterComponent::litSegments (-100.0f), 0);
    EXPECT_EQ (VUMeterComponent::litSegments (-99.0f), 1);
    EXPECT_EQ (VUMeterComponent::litSegments (8.0f), 14);
    EXPECT_EQ (VUMeterComponent::litSegments (8.5f), 15);
}

TEST (VUMeterComponentTest, TheTimerRunsOnlyWhileTheMeterIsShowing)
{
    juce::Component window;
    window.setSize (200, 100);
    // Putting the window on the desktop gives the hierarchy a peer, so the visibility of the
    // meter, the view and the window each decide whether the meter is showing.
    window.addToDesktop (0);

    juce::Component view;
    view.setSize (200, 100);
    view.setVisible (true);
    window.addChildComponent (view);

    VUMeterComponent meter;
    meter.setSize (meterWidth, meterHeight);
    // Sized but in no parent, so the timer has not started.
    EXPECT_FALSE (meter.isMetering()) << "not on screen yet";

    meter.setVisible (true);
    view.addChildComponent (meter);
    window.setVisible (true);
    // Only the first start is awaited on the message loop; every visibility change below is
    // checked at once, so the meter reacts to being hidden or shown without waiting.
    EXPECT_TRUE (test::runUntil ([&] { return meter.isMetering(); }));

    // Hiding any parent stops it, showing again restarts it.
    view.setVisible (false);
    EXPECT_FALSE (meter.isMetering());
    view.setVisible (true);
    EXPECT_TRUE (meter.isMetering());
    window.setVisible (false);
    EXPECT_FALSE (meter.isMetering());
    window.setVisible (true);
    EXPECT_TRUE (meter.isMetering());
    meter.setVisible (false);
    EXPECT_FALSE (meter.isMetering());

    // Removes the peer that addToDesktop created.
    window.removeFromDesktop();
}

TEST (VUMeterComponentTest, SilenceSlowsTheTimerAndALevelSpeedsItUp)
{
    juce::Component window;
    window.setSize (200, 100);
    window.addToDesktop (0);

    // The lambda reads this value on each tick, so the test's writes reach the next tick, and both
    // bars get the same level.
    std::atomic<float> level { -100.0f };
    VUMeterComponent meter ([&] { return VUMeterComponent::Levels { level.load(), level.load() }; });
    // Without this flag the source's levels are not shown, as the first test's last case checks.
    meter.metering = true;
    meter.setSize (meterWidth, meterHeight);
    meter.setVisible (true);
    window.addChildComponent (meter);
    window.setVisible (true);

    // A silent source on bars that show nothing lets the meter drop to silentIntervalMs.
    EXPECT_TRUE (test::runUntil ([&] { return meter.meteringPeriodMs() == VUMeterComponent::silentIntervalMs; }))
        << "silence on a clear meter";

    level = fromDecibels (-10.0f);
    // -10 dB is about 0.316, a real level, so the meter returns to timerIntervalMs.
    EXPECT_TRUE (test::runUntil ([&] { return meter.meteringPeriodMs() == VUMeterComponent::timerIntervalMs; }))
        << "a level appeared";

    // Back to silence: the bars are cleared first, then it slows down again.
    level = -100.0f;
    EXPECT_TRUE (test::runUntil ([&] { return meter.meteringPeriodMs() == VUMeterComponent::silentIntervalMs; }))
        << "silence again";
    // By the time the slow rate is reached the top bar has no lit segment.
    EXPECT_EQ (litOnPixels (render (meter), true), 0);

    // Hidden it stops as before; shown again it starts at the full rate.
    meter.setVisible (false);
    EXPECT_FALSE (meter.isMetering());
    meter.setVisible (true);
    // Read at once after showing, with no wait: the restart begins at the full rate although the
    // source is still silent.
    EXPECT_EQ (meter.meteringPeriodMs(), VUMeterComponent::timerIntervalMs);

    window.removeFromDesktop();
}

/** The factories on the host's services, with the host's types registered
    after the toolkit's. */
class HostComponentTypesTest : public test::AudioHostFixture
{
protected:
    // The audio fixture's setup runs first so its services exist, then the toolkit's types are
    // registered before the host's on the shared builder.
    void SetUp() override
    {
        test::AudioHostFixture::SetUp();
        auto& builder = *ProcessWide<ComponentBuilder>::get();
        builder.registerTypes();
        registerHostComponentTypes (builder);
    }

    // Builds a component of the given type, named Level, into target, with nullptr as the second
    // argument of createComponent.
    juce::Component* build (ViewComponent& target, const juce::String& type)
    {
        // For "InputMeter" this gives {"Type": "InputMeter", "Name": "Level", "X": 4, "Y": 6,
        // "Width": 150, "Height": 40}.
        auto description = juce::JSON::parse ("{\"Type\": \"" + type + "\", \"Name\": \"Level\", \"X\": 4, \"Y\": 6, "
                                              "\"Width\": " + juce::String (meterWidth) + ", \"Height\": " + juce::String (meterHeight) + "}");
        return ProcessWide<ComponentBuilder>::get()->createComponent (&target, nullptr, description.getDynamicObject());
    }
};

TEST_F (HostComponentTypesTest, TheMeterFactoryPlacesNamesAndMetersTheAudioManagersLevels)
{
    PlainView view;
    // dynamic_cast gives null if the factory made some other kind of component, which the next
    // check catches.
    auto* meter = dynamic_cast<VUMeterComponent*> (build (view, "InputMeter"));
    ASSERT_NE (meter, nullptr);
    // The component's name joins the type and the description's name with a dot, but the view
    // finds it by the plain name Level.
    EXPECT_EQ (meter->getName(), "InputMeter.Level");
    EXPECT_EQ (meter->getBounds(), juce::Rectangle<int> (4, 6, meterWidth, meterHeight));
    // The factory switches metering on and makes the meter visible, so it draws levels with no
    // further setup.
    EXPECT_TRUE (meter->metering);
    EXPECT_TRUE (meter->isVisible());
    EXPECT_EQ (view.findComponent ("Level"), meter);
}

TEST_F (HostComponentTypesTest, TheSelectorRecoloursOnlyAWindowOfItsOwn)
{
    DocumentWindowExt window ("Audio Settings", juce::Colours::black);
    auto* windowView = new PlainView();
    // The window owns windowView from here on, so the view is allocated with new and never deleted
    // by the test.
    window.setContentOwned (windowView, false);

    // Built into the content of a window of its own, both the selector and that window's
    // look-and-feel must carry the colours listed below.
    auto* selector = dynamic_cast<juce::AudioDeviceSelectorComponent*> (build (*windowView, "AudioDeviceSelector"));
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getName(), "AudioDeviceSelector.Level");

    const struct
    {
        int id;
        juce::uint32 argb;
    } colours[] = {
        { juce::ComboBox::outlineColourId, 0xff0c0915 }, { juce::ComboBox::backgroundColourId, 0xff0c0915 },
        { juce::PopupMenu::backgroundColourId, 0xff0c0915 }, { juce::TextButton::buttonColourId, 0xff0c0915 },
        { juce::ListBox::outlineColourId, 0x1affffff }, { juce::ListBox::backgroundColourId, 0xff0c0915 },
        { juce::ScrollBar::thumbColourId, 0xff8d2ce2 },
    };

    for (const auto& c : colours)
    {
        // Each colour is checked on the selector and on the window's look-and-feel; a failure
        // prints the colour id in hex.
        EXPECT_EQ (selector->findColour (c.id).getARGB(), c.argb) << std::hex << c.id;
        EXPECT_EQ (window.getLookAndFeel().findColour (c.id).getARGB(), c.argb) << std::hex << c.id;
    }

    // In a view of the main window JUCE's defaults stay.
    PlainView mainView;
    // This PlainView is in no window, so the selector built there keeps JUCE's default combo box
    // background.
    auto* plain = build (mainView, "AudioDeviceSelector");
    ASSERT_NE (plain, nullptr);
    EXPECT_NE (plain->findColour (juce::ComboBox::backgroundColourId).getARGB(), 0xff0c0915u);
}

TEST_F (HostComponentTypesTest, OnAJackDeviceTheMeterShowsTheInputLevelOfAKnownSignal)
{
    // One JACK server serves the whole process; the audio setup saved in user settings selects it
    // before initialiseAudio opens the device.
    auto& server = test::processJackServer();
    ASSERT_TRUE (server.isRunning()) << server.describe();
    settingsStore().getUserSettings()->setValue ("audioSetup", juce::String (test::jackDeviceSetup));
    audio().initialiseAudio();
    ASSERT_NE (audio().deviceManager.getCurrentAudioDevice(), nullptr);

    test::JackSignalClient signal (server.getName());
    ASSERT_TRUE (signal.isOpen());
    // Connecting is retried until it succeeds, and the wait is tied to the server's program.
    ASSERT_TRUE (test::runUntil ([&] { return signal.connectToHost(); }, server.program()));

    // Input 0 is the constant 0.25: -12.04 dB, 6 segments. The right level
    // follows the left one while "MonoInput" is on, and stays silent otherwise.
    // The server carries the signal: the waits lean on it.
    auto levelsAre = [&] (float left, float right)
    {
        return test::runUntil ([&] { return std::abs (audio().getInputLevelLeft() - left) < 1.0e-4f
                                            && std::abs (audio().getInputLevelRight() - right) < 1.0e-4f; },
                               server.program());
    };
    // Until MonoInput is set, only the left input carries a level; the right reads the silence
    // marker, -100.
    ASSERT_TRUE (levelsAre (0.25f, -100.0f)) << audio().getInputLevelLeft() << " " << audio().getInputLevelRight();

    PlainView view;
    // Built once the levels have settled, so the snapshot below already draws them.
    auto* meter = dynamic_cast<VUMeterComponent*> (build (view, "InputMeter"));
    ASSERT_NE (meter, nullptr);
    meter->setTopLeftPosition (0, 0);

    auto image = render (*meter);
    EXPECT_EQ (litOnPixels (image, true), 6);
    EXPECT_EQ (litOnPixels (image, false), 0);

    // Setting the flag in the state store makes the right level follow the left one, which the
    // next wait confirms.
    StateStore::setFlag ("MonoInput", true);
    ASSERT_TRUE (levelsAre (0.25f, 0.25f)) << audio().getInputLevelLeft() << " " << audio().getInputLevelRight();
    image = render (*meter);
    EXPECT_EQ (litOnPixels (image, true), 6);
    EXPECT_EQ (litOnPixels (image, false), 6);

    // Closes the device that this test opened with the JACK setup.
    audio().deviceManager.closeAudioDevice();
}
} // namespace
} // namespace sv
