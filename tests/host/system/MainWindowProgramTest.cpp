// The built host's main window on a display with two monitors, driven by the
// stand-in plug-in's commands: what the X server shows (title, place, size,
// always-on-top, colours) and what the host answers over the pipe.
#include "tests/host/system/HostHome.h"
#include "tests/host/system/TwoHeadDisplay.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/JackServer.h"
#include "tests/support/LocalObjectStore.h"
#include "tests/support/ProgramWait.h"
#include "tests/support/StandInControl.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>

namespace sv
{
namespace
{
using Head = test::TwoHeadDisplay;

class MainWindowProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (screen.isRunning()) << screen.serverOutput();
        ASSERT_TRUE (jack.isRunning()) << jack.describe();

        environment = jack.environment();
        home.setUp (environment);
        environment.set ("DISPLAY", screen.name());
        environment.set ("SONVELLA_REGISTRY_FILE", home.folder.getChildFile ("no-registry").getFullPathName());
        environment.set ("SONVELLA_OPEN_LOG", home.folder.getChildFile ("opened.txt").getFullPathName());
        environment.set ("SONVELLA_STANDIN_DIR", control.folder().getFullPathName());

        // The plug-in is already installed: the host loads it at once.
        ASSERT_TRUE (juce::File (test::paths::standInBundle()).copyDirectoryTo (home.settings.getChildFile ("SonvellaLib.vst3")));
        home.chooseJackDevice();

        store.put (SV_CONFIG_BUCKET, "startup_config.json", "{\"sonvella-standalone-version\": \"3.0.15\"}");
        ASSERT_TRUE (store.start());
        environment.set ("SONVELLA_OBJECT_STORE", store.address());
    }

    /** Starts the host and waits until the plug-in has spoken and been answered. */
    void startHost()
    {
        const auto greetings = count ("host < ready_for_login~0~0~0");
        ASSERT_TRUE (home.start (host, environment));

        // Without its JACK server the host opens no device and loads no
        // plug-in: that is said at once, not after the wait.
        juce::String jackFailures;
        ASSERT_TRUE (test::runUntil ([&]
                                     {
                                         jackFailures = test::jackFailuresIn (host.output());
                                         return jackFailures.isNotEmpty() || count ("host < ready_for_login~0~0~0") > greetings;
                                     },
                                     hostAndServer()))
            << control.describe();
        ASSERT_TRUE (jackFailures.isEmpty()) << "the host could not reach its JACK server " << jack.getName() << ":\n"
                                             << jackFailures;
    }

    /** A greeting needs the plug-in loaded, which needs the device: the
        host and its JACK server. */
    test::Lifeline hostAndServer() { return { &host, &jack.program() }; }

    /** Has the plug-in send a command and waits for the answer it expects. */
    ::testing::AssertionResult sendAndAwait (const juce::String& command, const juce::String& answer)
    {
        const auto before = count ("host < " + answer);
        control.send ("host-send " + command);
        return test::runUntil ([&] { return count ("host < " + answer) > before; }, host);
    }

    /** Waits for the condition for as long as the host runs. */
    ::testing::AssertionResult waitOnHost (const std::function<bool()>& condition)
    {
        return test::runUntil (condition, host);
    }

    int count (const juce::String& line) const
    {
        int n = 0;
        for (auto& l : control.journal())
            n += l == line ? 1 : 0;
        return n;
    }

    Head::Window mainWindow() { return screen.findWindow (host.processId(), "Sonvella"); }

    /** Waits for the main window to be mapped with those bounds. */
    ::testing::AssertionResult waitForBounds (juce::Rectangle<int> expected)
    {
        return waitOnHost ([&] { return screen.boundsOf (mainWindow()) == expected; });
    }

    juce::String describeWindow() { return screen.boundsOf (mainWindow()).toString() + " " + control.describe(); }

    test::TwoHeadDisplay screen;
    test::JackServer jack;
    test::HostHome home;
    test::StandInControl control;
    test::LocalObjectStore store;
    test::ProgramRunner host; // killed, if still running, before the servers go
    juce::StringPairArray environment;
};

TEST_F (MainWindowProgramTest, TheWindowFollowsTheViewsThePlugInOpens)
{
    ASSERT_NO_FATAL_FAILURE (startHost());

    // Login: centred on the primary monitor for the view plus the frame.
    ASSERT_TRUE (sendAndAwait ("open_view~Login~375~600", "ui_message~auto_login")) << control.describe();
    EXPECT_TRUE (waitForBounds ({ Head::headWidth / 2 - 187, Head::headHeight / 2 - 300, 383, 634 })) << describeWindow();
    EXPECT_TRUE (screen.isAbove (mainWindow()));

    ASSERT_TRUE (sendAndAwait ("open_view~Sequencer~900~560", "ui_message~initialize_opengl")) << control.describe();
    EXPECT_TRUE (waitForBounds ({ Head::headWidth / 2 - 187, Head::headHeight / 2 - 300, 908, 594 })) << describeWindow();
    EXPECT_TRUE (control.waitForJournalLine ("state = editor_size 900x560", host));

    control.send ("host-send set_window_title~Jam");
    EXPECT_TRUE (waitOnHost ([&] { return screen.titleOf (mainWindow()) == "Sonvella - Jam"; }));

    ASSERT_TRUE (sendAndAwait ("set_always_on_top~0~focus~1", "focus~1"));
    EXPECT_TRUE (waitOnHost ([&] { return mainWindow() != 0 && ! screen.isAbove (mainWindow()); }));
    ASSERT_TRUE (sendAndAwait ("set_always_on_top~1~focus", "focus~"));
    EXPECT_TRUE (waitOnHost ([&] { return mainWindow() != 0 && screen.isAbove (mainWindow()); }));

    // The mixer panel adds its height below the view, which the editor does not cover.
    const juce::Point<int> corner (Head::headWidth / 2 - 187, Head::headHeight / 2 - 300);
    ASSERT_TRUE (sendAndAwait ("mix_panel_visible~0~100", "window_resize_done"));
    ASSERT_TRUE (waitForBounds ({ corner.x, corner.y, 908, 694 })) << describeWindow();

    const auto titleBar = corner + juce::Point<int> (90, 8), belowEditor = corner + juce::Point<int> (500, 4 + 26 + 600);
    EXPECT_TRUE (waitOnHost ([&] { return screen.pixelAt (titleBar) == juce::Colour (0xff0c0915); }))
        << screen.pixelAt (titleBar).toString();
    EXPECT_TRUE (waitOnHost ([&] { return screen.pixelAt (belowEditor) == juce::Colour (0xff1d1734); }))
        << screen.pixelAt (belowEditor).toString();

    // Once ready, a resize by the user (here: as a window manager does it) is reported.
    screen.setWindowBounds (mainWindow(), { corner.x, corner.y, 1000, 700 });
    EXPECT_TRUE (control.waitForJournalLine ("host < set_size~992~666", host));
}

TEST_F (MainWindowProgramTest, PositionReportsNameTheMonitorAndTheHostRemembersIt)
{
    ASSERT_NO_FATAL_FAILURE (startHost());
    ASSERT_TRUE (sendAndAwait ("open_view~Login~375~600", "ui_message~auto_login")) << control.describe();
    ASSERT_TRUE (waitOnHost ([&] { return mainWindow() != 0; }));

    // Several moves in a row give one report, for where the window came to rest.
    screen.moveWindowThrough (mainWindow(), { { 1100, 40 }, { 1150, 40 }, { 1200, 40 } });

    EXPECT_TRUE (control.waitForJournalLine ("host < plugin_window_position~1200~40~1024~0", host));
    juce::Thread::sleep (1000); // a window in which no second report may come
    EXPECT_EQ (count ("host < plugin_window_position~1200~40~1024~0"), 1);
    EXPECT_EQ (control.describe().indexOf ("plugin_window_position~1100"), -1);

    screen.moveWindow (mainWindow(), { 30, 50 });
    EXPECT_TRUE (control.waitForJournalLine ("host < plugin_window_position~30~50~0~0", host));

    // Closed on the second monitor, the next login opens there.
    screen.moveWindow (mainWindow(), { 1300, 60 });
    EXPECT_TRUE (control.waitForJournalLine ("host < plugin_window_position~1300~60~1024~0", host));
    host.signal (SIGTERM);
    ASSERT_EQ (host.waitForExit(), 0) << host.describe();
    EXPECT_TRUE (home.settings.getChildFile ("SonvellaDaw.settings").loadFileAsString().contains ("name=\"ClosedScreenX\" val=\"1024\""))
        << home.settings.getChildFile ("SonvellaDaw.settings").loadFileAsString();

    ASSERT_NO_FATAL_FAILURE (startHost());
    ASSERT_TRUE (sendAndAwait ("open_view~Login~375~600", "ui_message~auto_login")) << control.describe();
    EXPECT_TRUE (waitForBounds ({ Head::headWidth + Head::headWidth / 2 - 187, Head::headHeight / 2 - 300, 383, 634 })) << describeWindow();
}

TEST_F (MainWindowProgramTest, CommandsInAnyOrderLeaveAUsableWindow)
{
    ASSERT_NO_FATAL_FAILURE (startHost());

    for (auto* command : { "display_warning_message~Before~any window", "mix_panel_visible~0~50", "open_view~Login~99999999999~-3",
                           "open_view~Sequencer~abc~def", "mix_panel_visible~x~-2147483648", "set_always_on_top",
                           "open_view~Login~400~300", "open_view~Sequencer~700~500", "set_window_title",
                           "open_view~Login~2147483647~2147483647", "display_warning_message" })
        control.send (juce::String ("host-send ") + command);

    ASSERT_TRUE (sendAndAwait ("open_view~Sequencer~800~500", "ui_message~initialize_opengl")) << control.describe();
    EXPECT_TRUE (waitOnHost ([&] { auto b = screen.boundsOf (mainWindow()); return b.getWidth() == 808 && b.getHeight() == 534; }))
        << describeWindow();
    EXPECT_EQ (screen.titleOf (mainWindow()), "Sonvella");

    // A swap in the middle of an animation: the new build loads and greets the host.
    control.send ("leave-build temp");
    ASSERT_TRUE (control.waitForJournalLine ("build = left tempSonvellaLib.vst3", host));
    control.send ("host-send open_view~Login~400~300");
    control.send ("host-send swap_versions");
    ASSERT_TRUE (test::runUntil ([&] { return count ("host < ready_for_login~0~0~0") >= 2; }, hostAndServer())) << control.describe();
    EXPECT_TRUE (waitOnHost ([&] { return mainWindow() != 0; }));
    EXPECT_TRUE (host.isRunning()) << host.output();
}

TEST_F (MainWindowProgramTest, TheCloseButtonIsRefusedWhileRecording)
{
    ASSERT_NO_FATAL_FAILURE (startHost());
    ASSERT_TRUE (sendAndAwait ("open_view~Login~375~600", "ui_message~auto_login")) << control.describe();
    control.send ("host-send record_start");
    // The reply settles the command before it: the recording has started.
    ASSERT_TRUE (sendAndAwait ("set_always_on_top~1~recorded", "recorded~"));
    screen.requestClose (mainWindow());
    EXPECT_TRUE (control.waitForJournalLine ("host < recording_in_progress", host));
    juce::Thread::sleep (500); // a window in which the host must not quit
    EXPECT_TRUE (host.isRunning());
    EXPECT_NE (mainWindow(), (Head::Window) 0);

    control.send ("host-send record_end");
    ASSERT_TRUE (sendAndAwait ("set_always_on_top~1~ended", "ended~"));
    screen.requestClose (mainWindow());
    EXPECT_EQ (host.waitForExit(), 0) << host.describe();
}
} // namespace
} // namespace sv
