// The main window and its view in this process, on a pipe of the test's own:
// the dispatcher, the sizing, the completions and what goes back to the peer.
#include "host/app/MainWindow.h"
#include "host/audio/AudioManager.h"
#include "host/views/MainView.h"
#include "tests/host/pipe/HostPipeFixture.h"
#include "tests/support/OutsideWindowMove.h"
#include "toolkit/animation/AnimationManager.h"
#include "toolkit/config/SettingsStore.h"

namespace sv
{
namespace
{
// Each test gets a real main window with its MainView as content, and a raw peer on the pipe;
// frames the host sends come back through peer.frames().
class MainViewTest : public test::HostPipeFixture
{
protected:
    void SetUp() override
    {
        HostPipeFixture::SetUp();
        initialiseSettings ("SonvellaDaw");
        ProcessWide<AudioManager>::create();
        ProcessWide<AnimationManager>::create();
        // The MainView is taken from the window's content rather than built apart, so sizing goes
        // through the window as it does in the host.
        window = std::make_unique<SonvellaDawApplication::MainWindow> ("Sonvella");
        view = dynamic_cast<MainView*> (window->getContentComponent());
        ASSERT_NE (view, nullptr);
        test::HostPipeFixture::connectPeer (peer);
    }

    void TearDown() override
    {
        // Closes any alert a test left open, such as the audio settings notice, before the window
        // is destroyed.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        settle();
        // Listeners go before the window, so no late message reaches the deleted view.
        EventBus::removeAllListeners();
        // Destroyed in the reverse order of SetUp: first the window, then the managers created
        // before it.
        window.reset();
        ProcessWide<AnimationManager>::destroy();
        ProcessWide<AudioManager>::destroy();
        HostPipeFixture::TearDown();
    }

    /** Posts a text as the pipe would and lets it, and any animation it starts, run out. */
    void post (const juce::String& text)
    {
        // After the send, the dispatch loop is settled, then the test waits until no animation
        // runs, so each check sees the final size.
        EventBus::send (text);
        settle();
        test::runUntil ([] { return ProcessWide<AnimationManager>::get()->getNumAnimations() == 0; });
    }

    // Counts exact matches only; a frame with extra fields does not count.
    int countFrames (const juce::String& text) const
    {
        int n = 0;
        for (auto& f : peer.frames())
            n += f == text ? 1 : 0;
        return n;
    }

    AudioManager& audio() { return *ProcessWide<AudioManager>::get(); }

    test::RawPipePeer peer;
    std::unique_ptr<SonvellaDawApplication::MainWindow> window;
    MainView* view = nullptr;
};

TEST_F (MainViewTest, StartsAsAOneByOneViewInAHiddenWindowThatFollowsIt)
{
    // Before any open_view the view is 1 x 1 and the window stays hidden; setSize shows that the
    // window follows the view plus the frame.
    EXPECT_EQ (view->getWidth(), 1);
    EXPECT_EQ (view->getHeight(), 1);
    EXPECT_FALSE (window->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_FALSE (view->uiReady);

    view->setSize (640, 480);
    EXPECT_EQ (window->getWidth(), 640 + MainView::frameWidth);
    EXPECT_EQ (window->getHeight(), 480 + MainView::frameHeight);
}

TEST_F (MainViewTest, LoginAndSequencerAnimateThenReportAndSetLimits)
{
    post ("OPEN_VIEW~login~375~600");
    EXPECT_EQ (StateStore::getString ("View"), "login");
    // Opening login turns the audio input off; opening Sequencer below turns it back on.
    EXPECT_FALSE (audio().inputEnabled.load());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (view->getBounds().getWidth(), 375);
    EXPECT_EQ (view->getHeight(), 600);
    EXPECT_TRUE (peer.waitForFrame ("ui_message~auto_login"));
    EXPECT_TRUE (view->uiReady);

    auto* limits = window->getConstrainer();
    ASSERT_NE (limits, nullptr);
    // 383 x 634 is the login's 375 x 600 plus the frame, which the set_size report below shows is
    // 8 wide and 34 high (900 - 8 = 892, 700 - 34 = 666).
    EXPECT_EQ (limits->getMinimumWidth(), 383);
    EXPECT_EQ (limits->getMinimumHeight(), 634);
    EXPECT_EQ (limits->getMaximumWidth(), 2000);
    EXPECT_EQ (limits->getMaximumHeight(), 2000);

    // Centred on the display for the new size.
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    // Centred for the new width: half of 375 in integer division, 187, left of the display's
    // centre.
    EXPECT_EQ (window->getX(), area.getCentreX() - 375 / 2);

    // The animation's own steps sent no size; a later resize does.
    EXPECT_EQ (peer.frames().joinIntoString ("|").indexOf ("set_size"), -1) << peer.frames().joinIntoString ("|");
    window->setSize (900, 700);
    // A resize by the window reports the view's size, the window's size without the frame, not the
    // window's own.
    EXPECT_TRUE (peer.waitForFrame ("set_size~892~666")) << peer.frames().joinIntoString ("|");

    post ("open_view~Sequencer~1000~640");
    EXPECT_TRUE (audio().inputEnabled.load());
    EXPECT_EQ (view->getWidth(), 1000);
    EXPECT_EQ (view->getHeight(), 640);
    EXPECT_TRUE (peer.waitForFrame ("ui_message~initialize_opengl"));
    // 1008 is the Sequencer's 1000 plus the 8 of the frame; the minimum follows each view that is
    // opened.
    EXPECT_EQ (window->getConstrainer()->getMinimumWidth(), 1008);
}

// The window's maximum (2000 x 2000) holds the view and its frame: the
// largest view it can show is taken whole; anything larger is refused and the
// view keeps its size, rather than ending smaller than asked, unreported.
TEST_F (MainViewTest, OpenViewTakesOnlySizesTheWindowCanShow)
{
    struct Case { int width, height; bool taken; };
    // With the frame at 8 by 34, the largest view is 2000 - 8 = 1992 by 2000 - 34 = 1966; one
    // pixel more in either direction is refused.
    const Case cases[] = {
        { 1992, 1966, true },
        { 1993, 500, false },
        { 500, 1967, false },
        { 2000, 2000, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // Each case starts from 640 x 480, so a refused size shows as exactly that.
        post ("open_view~Sequencer~640~480");
        post ("open_view~Sequencer~" + juce::String (c.width) + "~" + juce::String (c.height));

        EXPECT_EQ (view->getWidth(), c.taken ? c.width : 640);
        EXPECT_EQ (view->getHeight(), c.taken ? c.height : 480);
        EXPECT_EQ (window->getWidth(), view->getWidth() + MainView::frameWidth);
        EXPECT_EQ (window->getHeight(), view->getHeight() + MainView::frameHeight);
    }
}

TEST_F (MainViewTest, OtherViewsOnlySwitchTheInput)
{
    post ("open_view~Login~300~200");
    // Studio neither renames the stored view nor resizes it, and sends no second auto_login; it
    // only turns the input on again.
    post ("open_view~Studio~1200~900");
    EXPECT_EQ (StateStore::getString ("View"), "Login");
    EXPECT_TRUE (audio().inputEnabled.load());
    EXPECT_EQ (view->getWidth(), 300);
    EXPECT_EQ (countFrames ("ui_message~auto_login"), 1);
}

TEST_F (MainViewTest, MixPanelGrowsTheWindowBelowTheView)
{
    view->setSize (1000, 600);
    post ("mix_panel_visible~5~120");
    EXPECT_EQ (window->getWidth(), 1008);
    EXPECT_EQ (window->getHeight(), 754);
    EXPECT_TRUE (peer.waitForFrame ("window_resize_done"));
    EXPECT_TRUE (view->uiReady);
}

TEST_F (MainViewTest, TitleAndAlwaysOnTopCommands)
{
    struct Case { const char* command; const char* title; bool onTop; const char* reply; };
    // The title is the window's base name, then " - " and the text; an empty text leaves the base
    // name. Only "1" sets the flag: "true" leaves it off, as "0" does. When a third field is
    // given, the reply is that field, "~" and any fourth field, so "focus" alone gives "focus~".
    const Case cases[] = {
        { "set_window_title~Jam", "Sonvella - Jam", true, nullptr },
        { "set_window_title~", "Sonvella", true, nullptr },
        { "set_always_on_top~0~focus", "Sonvella", false, "focus~" },
        { "set_always_on_top~1", "Sonvella", true, nullptr },
        { "set_always_on_top~true~answer~7", "Sonvella", false, "answer~7" },
    };

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.command);
        // Frames that came before this command are counted, so they can be cut away afterwards.
        const auto before = peer.frames().size();
        post (c.command);
        EXPECT_EQ (window->getName(), c.title);
        EXPECT_EQ (window->isAlwaysOnTop(), c.onTop);

        // The pipe keeps its order: once a marker sent now arrives, whatever
        // the command sent has arrived before it.
        const auto marker = "marker~" + juce::String (i);
        sendPipeMessage (marker);
        ASSERT_TRUE (peer.waitForFrame (marker));
        auto frames = peer.frames();
        // What remains is only what this command sent, in order, with the marker itself removed.
        frames.removeRange (0, before);
        frames.removeString (marker);
        EXPECT_EQ (frames.joinIntoString ("|"), c.reply != nullptr ? c.reply : "");
    }
}

TEST_F (MainViewTest, AudioSettingsNoticeWaitsForTheSequencer)
{
    // These two numbers reappear as the DAW values in the notice text checked below.
    StateStore::setNumber ("daw_sample_rate", 48000.0);
    StateStore::setNumber ("daw_buffer_size", 512.0);

    post ("open_view~Login~375~600");
    // On the login view the notice is only marked as pending, and the window stays always on top.
    post ("update_audio_settings_confirmation");
    EXPECT_EQ (StateStore::getNumber ("display_audio_warning"), 1.0);
    EXPECT_TRUE (window->isAlwaysOnTop());

    // Opening Sequencer shows the notice, clears the pending mark and takes the window off always
    // on top.
    post ("open_view~Sequencer~800~500");
    EXPECT_EQ (StateStore::getNumber ("display_audio_warning"), 0.0);
    EXPECT_FALSE (window->isAlwaysOnTop());

    auto* notice = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getName(), "Mismatched audio settings");

    // JUCE's alert window carries its title and message as its description.
    EXPECT_EQ (notice->getDescription(),
               "Mismatched audio settings. "
               "We have detected different audio settings from your DAW and Sonvella. Please ensure your audio settings are "
               "identical accross both platforms.\n\nDAW sample rate: 48000\nDAW buffer size: 512");
}

TEST_F (MainViewTest, NoCommandBreaksTheWindow)
{
    // Each row mixes out-of-range, negative, non-numeric, overflowing and missing fields, sent
    // without settling, so they overlap; a valid opening must still be taken fully afterwards.
    const char* sequences[][4] = {
        { "open_view~Login~99999999999~5", "open_view~Sequencer~-40~-1", "open_view~Login~abc~", "open_view~Sequencer~2001~10" },
        { "open_view~Login~400~300", "open_view~Sequencer~700~500", "open_view~Login", "open_view~Sequencer~1~1" },
        { "mix_panel_visible~0~-999999", "mix_panel_visible~0~2147483647", "mix_panel_visible", "mix_panel_visible~~x" },
        { "display_warning_message", "display_warning_message~~", "set_always_on_top", "set_window_title" },
        { "record_start~1", "failed_to_load_sv~now", "create_sonvella_editor", "open_audio_settings" },
    };

    for (const auto& sequence : sequences)
    {
        for (auto* command : sequence)
            EventBus::send (command);

        // The five trailing openings account for five of the seven initialize_opengl frames
        // counted below; the other two come from the rows' own Sequencer commands.
        post ("open_view~Sequencer~640~480");
        SCOPED_TRACE (sequence[0]);
        EXPECT_EQ (view->getWidth(), 640);
        EXPECT_EQ (view->getHeight(), 480);
        EXPECT_LE (window->getWidth(), 2000 + MainView::frameWidth);
        // The window stays within its maximum, and no command of the rows, record_start among
        // them, leaves the audio recording.
        EXPECT_FALSE (audio().isRecording());
    }

    // Each accepted opening completed once, also two that overlapped.
    EXPECT_TRUE (test::runUntil ([this] { return countFrames ("ui_message~initialize_opengl") == 7; }))
        << peer.frames().joinIntoString ("|");
    EXPECT_EQ (countFrames ("ui_message~auto_login"), 3);
}

TEST_F (MainViewTest, OptionsMenuTogglesAlwaysOnTopAndTellsThePeer)
{
    auto& button = window->getOptionsButton();
    EXPECT_EQ (button.getButtonText(), "Options");
    EXPECT_EQ (button.getParentComponent(), window.get());

    for (auto size : { juce::Point<int> (400, 300), juce::Point<int> (900, 700) })
    {
        window->setSize (size.x, size.y);
        // The button stays at 8, 6 with width 60 and is 8 shorter than the title bar, whatever the
        // window's size.
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (8, 6, 60, window->getTitleBarHeight() - 8));
    }

    // Walks the built menu for the always-on-top item and returns its tick; an item that is
    // missing counts as unticked.
    auto tickOf = [this]
    {
        const auto menu = window->createOptionsMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == SonvellaDawApplication::MainWindow::alwaysOnTopItem)
                return it.getItem().isTicked;
        return false;
    };

    EXPECT_TRUE (tickOf());
    // Each choice flips the flag and sends always_on_top with 0 or 1 to the peer.
    window->optionsItemChosen (SonvellaDawApplication::MainWindow::alwaysOnTopItem);
    EXPECT_FALSE (window->isAlwaysOnTop());
    EXPECT_FALSE (tickOf());
    EXPECT_TRUE (peer.waitForFrame ("always_on_top~0"));
    window->optionsItemChosen (SonvellaDawApplication::MainWindow::alwaysOnTopItem);
    EXPECT_TRUE (peer.waitForFrame ("always_on_top~1"));
    // An id of 0, as from a dismissed menu, leaves the flag as it was.
    window->optionsItemChosen (0);
    EXPECT_TRUE (window->isAlwaysOnTop());
}

TEST_F (MainViewTest, ColoursOfTheWindowTheButtonTheViewAndTheMenus)
{
    post ("open_view~Sequencer~300~200");
    const auto image = window->createComponentSnapshot (window->getLocalBounds());
    const auto titleBar = juce::Colour (0xff0c0915), face = juce::Colour (0xff1d1734);

    // Sampled at x 90, right of the options button that ends at 8 + 60, so the pixel is bare title
    // bar.
    EXPECT_EQ (image.getPixelAt (90, 8), titleBar);
    const auto& button = window->getOptionsButton();
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), face);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff130f22));
    EXPECT_EQ (button.findColour (juce::ComboBox::outlineColourId), titleBar);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), juce::Colours::white);
    const auto content = window->getContentComponent()->getBoundsInParent();
    // Five pixels above the bottom of the content, where the view shows its face colour.
    EXPECT_EQ (image.getPixelAt (content.getCentreX(), content.getBottom() - 5), face);

    auto& menus = juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_EQ (menus.findColour (juce::PopupMenu::backgroundColourId), titleBar);
    EXPECT_EQ (menus.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xff221f2a));
}

TEST_F (MainViewTest, OneReportFollowsTheLastMove)
{
    window->setVisible (true);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The expected frame for a window at x, 60; the trailing two zeros are the physical corner
    // fields.
    const auto reportAt = [] (int x) { return "plugin_window_position~" + juce::String (x) + "~60~0~0"; };

    // A busy machine can hold this loop up between two moves for longer than
    // the rest: the window has then really rested, and that position may be
    // reported too. No other position may.
    juce::StringArray rested;
    // The position before any move: it may be reported when the loop stalls before the first move
    // for longer than restMs.
    auto position = PluginWindow::positionReport (window->localPointToGlobal (juce::Point<int>()));
    // movedBefore starts at the test's start, so the first pass checks the time the window stood
    // still before the loop.
    double lastMove = 0.0, movedBefore = start;

    for (int i = 0; i < 12; ++i)
    {
        const auto beforeMove = juce::Time::getMillisecondCounterHiRes();

        // A gap of at least restMs since the previous move means that the previous position really
        // rested and may have been reported.
        if (beforeMove - movedBefore >= PluginWindow::restMs)
            rested.add (position);

        // Read before the move: never later than the window's own reading of it.
        lastMove = beforeMove;
        // Twelve moves take x from 40 to 40 + 11 * 5 = 95, the last position.
        window->setTopLeftPosition (40 + i * 5, 60);
        position = reportAt (40 + i * 5);
        movedBefore = beforeMove;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    }

    const auto last = reportAt (95);
    ASSERT_TRUE (test::runUntil ([&] { return peer.frames().contains (last); })) << peer.frames().joinIntoString ("|");
    const auto reportedAt = juce::Time::getMillisecondCounterHiRes();
    // Waits another 600 ms, so that any report arriving late after the last one is caught.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (600);

    juce::StringArray reports;
    for (const auto& frame : peer.frames())
        if (frame.startsWith ("plugin_window_position"))
            reports.add (frame);

    ASSERT_FALSE (reports.isEmpty());
    EXPECT_EQ (reports.strings.getLast(), last) << reports.joinIntoString ("|");
    // indexOf returns the first match, so equality with the last index means that 95 was reported
    // exactly once.
    EXPECT_EQ (reports.indexOf (last), reports.size() - 1) << reports.joinIntoString ("|");

    for (int i = 0; i < reports.size() - 1; ++i)
        EXPECT_TRUE (rested.contains (reports[i])) << reports[i] << " was reported while the window was still moving";

    // The report came no sooner than restMs after the last move was read.
    EXPECT_GE (reportedAt - lastMove, PluginWindow::restMs);
    EXPECT_GT (lastMove, start);

    // Off every display the physical corner is 0, 0.
    EXPECT_EQ (PluginWindow::positionReport ({ -50000, -50000 }), "plugin_window_position~-50000~-50000~0~0");
}

TEST_F (MainViewTest, AMoveFromOutsideIsReportedAlsoWhenReadAheadOfTheEventLoop)
{
    window->setVisible (true);
    settle();

    // Moved as the user or a window manager moves it.
    const auto handle = (unsigned long) (juce::pointer_sized_uint) window->getPeer()->getNativeHandle();
    ASSERT_TRUE (test::setWindowBoundsFromOutside (handle, 210, 70, window->getWidth(), window->getHeight()));

    // Any round trip on JUCE's X connection (here the pointer's position; in
    // the program the repaint step's look for its last blit) reads the move's
    // events into Xlib's queue, past the descriptor that JUCE's loop waits on.
    juce::Desktop::getMousePosition();

    EXPECT_TRUE (peer.waitForFrame ("plugin_window_position~210~70~0~0")) << peer.frames().joinIntoString ("|");
}
} // namespace
} // namespace sv
