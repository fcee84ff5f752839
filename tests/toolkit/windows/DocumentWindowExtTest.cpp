/*
 * Exercises DocumentWindowExt's fade-in and fade-out, its hidden starting state, its title-bar
 * buttons and its title-bar paint. makeWindowView sets a window up as a window view and can take
 * an injected clock. DocumentWindowFadeTest passes a clock that reads nowMs and drives each step
 * by setting nowMs and calling timerCallback itself, so every alpha value lands at a known time.
 * From the expectations, a fade lasts 135 ms. showWithFade starts at alpha 0 with the timer
 * running, closeButtonPressed starts a fade-out, and a finished fade stops the timer; a finished
 * fade-out also hides the window and its view and removes the peer. Two further tests use the real
 * timer or paint to an image.
 */
#include "toolkit/windows/DocumentWindowDocumentWindowButton.h"
#include "toolkit/windows/DocumentWindowExt.h"
#include "toolkit/windows/DocumentWindowLookAndFeel.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace sv
{
namespace
{
// Expected ARGB of the title-bar fill; the look-and-feel test uses the same value.
constexpr juce::uint32 titleBarArgb = 0xff0c0915;

/** A window with a view, set up the way the view manager sets up a window
    view: opaque, own title bar, centred, owned content, hidden, on top. */
std::unique_ptr<DocumentWindowExt> makeWindowView (DocumentWindowExt::Clock clock = {})
{
    // When given, the clock replaces the real millisecond source for fade timing; the real-timer
    // tests pass an empty one.
    auto window = std::make_unique<DocumentWindowExt> ("Audio Settings", juce::Colour (0xff1d1734), std::move (clock));
    window->setOpaque (true);
    window->setUsingNativeTitleBar (false);
    window->centreWithSize (580, 320);

    auto view = std::make_unique<juce::Component> ("view");
    view->setSize (580, 320);
    // The window takes ownership of the view and deletes it.
    window->setContentOwned (view.release(), true);
    // Content and window both start hidden; showWithFade makes both visible, as the fade test
    // checks.
    window->getContentComponent()->setVisible (false);
    window->setVisible (false);
    window->setAlwaysOnTop (true);
    return window;
}

/** Fade steps on a clock that only moves when told to. */
class DocumentWindowFadeTest : public ::testing::Test
{
protected:
    void tickAt (double ms)
    {
        // The clock is set before the callback, so the tick reads exactly ms.
        nowMs = ms;
        window->timerCallback();
    }

    // The clock starts at 1000 ms, which showWithFade records as the fade start.
    double nowMs = 1000.0;
    // Declared after nowMs, so nowMs is initialised before this clock can be read.
    std::unique_ptr<DocumentWindowExt> window = makeWindowView ([this] { return nowMs; });

    juce::Component& view() { return *window->getContentComponent(); }
};

TEST_F (DocumentWindowFadeTest, IsCreatedHiddenOnTopWithItsOwnLookAndCloseButtonOnly)
{
    // No peer while hidden: its display timer would tick for nothing.
    EXPECT_FALSE (window->isOnDesktop());
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (view().isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());
    // isShown stays false until a fade-in completes.
    EXPECT_FALSE (window->isShown());
    EXPECT_FALSE (window->isTimerRunning());
    EXPECT_EQ (window->getName(), "Audio Settings");

    EXPECT_NE (dynamic_cast<DocumentWindowLookAndFeel*> (&window->getLookAndFeel()), nullptr);
    ASSERT_NE (window->getCloseButton(), nullptr);
    EXPECT_NE (dynamic_cast<DocumentWindowDocumentWindowButton*> (window->getCloseButton()), nullptr);
    EXPECT_EQ (window->getCloseButton()->getName(), "close");
    // Only the close button is created.
    EXPECT_EQ (window->getMinimiseButton(), nullptr);
    EXPECT_EQ (window->getMaximiseButton(), nullptr);
}

TEST_F (DocumentWindowFadeTest, FadesInWhenShownAndOutAndHidesWhenClosed)
{
    window->showWithFade();
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (view().isVisible());
    // The fade start is the clock value at the moment of the call.
    EXPECT_EQ (window->getAlpha(), 0.0f);
    EXPECT_TRUE (window->isTimerRunning());
    EXPECT_EQ (window->getFadeStartMs(), 1000.0);

    // Worked: 67.5 ms is half of 135 ms, so alpha is about 0.5.
    tickAt (1067.5);
    EXPECT_NEAR (window->getAlpha(), 0.5f, 0.01f);
    EXPECT_FALSE (window->isShown());

    tickAt (1135.0);
    EXPECT_FALSE (window->isShown()) << "0.135 is held as a float, a hair above 0.135 s";

    // At 136 ms the fade is over: alpha is exactly 1, isShown turns true and the timer stops.
    tickAt (1136.0);
    EXPECT_EQ (window->getAlpha(), 1.0f);
    EXPECT_TRUE (window->isShown());
    EXPECT_FALSE (window->isTimerRunning());

    nowMs = 5000.0;
    // Closing starts a fade-out from the current clock value instead of hiding at once.
    window->closeButtonPressed();
    EXPECT_TRUE (window->isTimerRunning());
    EXPECT_EQ (window->getFadeStartMs(), 5000.0);

    tickAt (5067.5);
    EXPECT_NEAR (window->getAlpha(), 0.5f, 0.01f);
    EXPECT_TRUE (window->isVisible());

    // 136 ms after closing, the window, its view and its desktop peer are all gone and the timer
    // has stopped.
    tickAt (5136.0);
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (window->isOnDesktop());
    EXPECT_FALSE (view().isVisible());
    EXPECT_FALSE (window->isShown());
    EXPECT_FALSE (window->isTimerRunning());

    // And it can be shown again.
    nowMs = 9000.0;
    // A closed window fades in again from a new start.
    window->showWithFade();
    tickAt (9136.0);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (view().isVisible());
    EXPECT_TRUE (window->isShown());
    EXPECT_TRUE (window->isAlwaysOnTop());
}

TEST_F (DocumentWindowFadeTest, CloseDuringTheFadeInRestartsTheFadeIn)
{
    window->showWithFade();
    tickAt (1050.0);

    nowMs = 1060.0;
    // Closing while fading in restarts the fade-in from 1060 rather than fading out.
    window->closeButtonPressed();
    tickAt (1100.0);
    // Worked: 1100 - 1060 = 40 ms into a 135 ms fade gives 40/135, about 0.30.
    EXPECT_NEAR (window->getAlpha(), 40.0f / 135.0f, 0.01f);

    // 130 ms after 1060 is still short of 135 ms; at 136 ms the fade-in completes.
    tickAt (1190.0);
    EXPECT_FALSE (window->isShown());
    tickAt (1196.0);
    EXPECT_TRUE (window->isShown());
    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (window->isTimerRunning());
}

TEST_F (DocumentWindowFadeTest, ShowDuringTheFadeOutRestartsTheFadeOut)
{
    window->showWithFade();
    tickAt (1136.0);

    nowMs = 2000.0;
    window->closeButtonPressed();
    tickAt (2100.0);

    nowMs = 2110.0;
    // Showing during the fade-out sets alpha to 0 and reports shown, yet the fade-out restarts
    // from 2110.
    window->showWithFade();
    EXPECT_EQ (window->getAlpha(), 0.0f);
    EXPECT_TRUE (window->isShown());

    tickAt (2120.0);
    // Worked: 10 ms into the restarted fade-out gives 1 - 10/135, about 0.93.
    EXPECT_NEAR (window->getAlpha(), 1.0f - 10.0f / 135.0f, 0.01f);

    tickAt (2246.0);
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (window->isShown());
}

TEST_F (DocumentWindowFadeTest, ShowingAFullyShownWindowLeavesItShown)
{
    window->showWithFade();
    tickAt (1136.0);

    nowMs = 3000.0;
    // The window is already fully shown, so nothing restarts: alpha stays 1 and no timer runs.
    window->showWithFade();
    EXPECT_EQ (window->getAlpha(), 1.0f);
    EXPECT_FALSE (window->isTimerRunning());
    EXPECT_TRUE (window->isVisible());
}

TEST_F (DocumentWindowFadeTest, AWindowHiddenBehindItsBackStillCountsAsShownAndFadesOut)
{
    window->showWithFade();
    tickAt (1136.0);
    // Hidden without any fade, yet the window still counts itself as shown.
    window->setVisible (false);
    EXPECT_TRUE (window->isShown());

    nowMs = 3000.0;
    // Because it counts as shown, this request makes it visible but starts a fade-out from 3000.
    window->showWithFade();
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getAlpha(), 0.0f);

    tickAt (3067.5);
    EXPECT_NEAR (window->getAlpha(), 0.5f, 0.01f) << "fading out, from the new start";
    tickAt (3136.0);
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (view().isVisible());
    EXPECT_FALSE (window->isShown());
    EXPECT_FALSE (window->isTimerRunning());

    // The next request fades it in again.
    nowMs = 4000.0;
    // The fade-out has cleared isShown, so this request fades in normally.
    window->showWithFade();
    tickAt (4067.5);
    EXPECT_NEAR (window->getAlpha(), 0.5f, 0.01f);
    tickAt (4136.0);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isShown());
}

TEST_F (DocumentWindowFadeTest, AWindowHiddenBehindItsBackFadesOutWhenClosed)
{
    window->showWithFade();
    tickAt (1136.0);
    window->setVisible (false);

    nowMs = 2000.0;
    // Closing a window that is shown but hidden runs the fade-out without making it visible.
    window->closeButtonPressed();
    tickAt (2067.5);
    EXPECT_NEAR (window->getAlpha(), 0.5f, 0.01f);
    EXPECT_FALSE (window->isVisible());
    tickAt (2136.0);
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (window->isShown());
    EXPECT_FALSE (window->isTimerRunning());
}

TEST (DocumentWindowTimerTest, FadesOnItsOwnTimerAndItsCloseButtonFadesItOut)
{
    // No clock is given, so the fade runs on the real millisecond counter and the window's own
    // timer.
    auto window = makeWindowView();

    const auto shownAt = juce::Time::getMillisecondCounterHiRes();
    window->showWithFade();
    ASSERT_TRUE (test::runUntil ([&] { return window->isShown(); }));
    // The fade-in cannot finish sooner than its 135 ms length.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - shownAt, 135.0);
    EXPECT_EQ (window->getAlpha(), 1.0f);
    EXPECT_FALSE (window->isTimerRunning());

    const auto closedAt = juce::Time::getMillisecondCounterHiRes();
    // What the close button calls. The button itself only reacts while its
    // window is the active one, which another test's window on the same
    // display can take away.
    window->closeButtonPressed();
    ASSERT_TRUE (test::runUntil ([&] { return ! window->isVisible(); }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - closedAt, 135.0);
    EXPECT_FALSE (window->isShown());
    EXPECT_FALSE (window->getContentComponent()->isVisible());
    EXPECT_FALSE (window->isTimerRunning());
}

TEST (DocumentWindowPaintTest, TitleBarIsFilledWithTheTitleBarColour)
{
    auto window = makeWindowView();
    // Made visible so the snapshot paints the title bar.
    window->setVisible (true);

    const auto bar = window->getTitleBarArea();
    ASSERT_GT (bar.getHeight(), 0);

    const auto image = window->createComponentSnapshot (window->getLocalBounds());
    const auto y = bar.getCentreY();

    // Three points on the bar's centre line, each expected to show only the fill.
    for (const auto x : { bar.getX() + 2, bar.getX() + 40, bar.getCentreX() - 200 })
        EXPECT_EQ (image.getPixelAt (x, y).getARGB(), titleBarArgb) << x;

    const auto closeCentre = window->getCloseButton()->getBoundsInParent().getCentre();
    // The close button's mark is expected to be pure red at its centre.
    EXPECT_EQ (image.getPixelAt (closeCentre.x, closeCentre.y).getARGB(), 0xffff0000u);
}
} // namespace
} // namespace sv
