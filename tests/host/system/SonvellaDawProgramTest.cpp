// The built program, run as a real process under the test's X display.
#include "platform/Platform.h"
#include "tests/host/system/HostHome.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/CheckoutCopy.h"
#include "tests/support/LocalObjectStore.h"
#include "tests/support/ProgramWait.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPipePeer.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <csignal>

namespace sv
{
namespace
{
/** The window's _NET_WM_PID (JUCE sets it on every window it makes), or -1. */
long processOfWindow (Display* display, Window window)
{
    const auto atom = XInternAtom (display, "_NET_WM_PID", True);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    long process = -1;

    if (atom != 0
        && XGetWindowProperty (display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &remaining, &data) == Success
        && data != nullptr && items == 1 && format == 32)
        process = (long) *reinterpret_cast<unsigned long*> (data);

    if (data != nullptr)
        XFree (data);

    return process;
}

/** Counts the mapped top-level windows of one process on the display, so that
    windows of programs that other tests run at the same time do not count. */
int countViewableWindows (pid_t processId)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return -1;

    Window root = DefaultRootWindow (display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    int viewable = 0;

    if (XQueryTree (display, root, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
                && processOfWindow (display, children[i]) == (long) processId)
                ++viewable;
        }
        XFree (children);
    }

    XCloseDisplay (display);
    return viewable;
}

/** The size of the process's one mapped top-level window; empty while it
    has none or more than one. */
juce::Rectangle<int> sizeOfOnlyWindow (pid_t processId)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    Window root = DefaultRootWindow (display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    juce::Array<juce::Rectangle<int>> found;

    if (XQueryTree (display, root, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
                && processOfWindow (display, children[i]) == (long) processId)
                found.add ({ attributes.width, attributes.height });
        }
        XFree (children);
    }

    XCloseDisplay (display);
    return found.size() == 1 ? found.getFirst() : juce::Rectangle<int>();
}

int countOf (const juce::StringArray& lines, const juce::String& line)
{
    int count = 0;
    for (const auto& l : lines)
        count += l == line ? 1 : 0;
    return count;
}

class SonvellaDawProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own settings folder, pipe and instance scope.
        home.setUp (environment);
        settings = home.settings;
        pipePath = home.pipePath;

        // The configuration download starts and never ends: the host stays
        // in its first state, windowless, for as long as these tests need.
        store.put (SV_CONFIG_BUCKET, "startup_config.json", juce::String ("{\"sonvella-standalone-version\": \"3.0.15\"}"));
        store.setBehaviour (SV_CONFIG_BUCKET, "startup_config.json", "stall");
        ASSERT_TRUE (store.start());
        environment.set ("SONVELLA_OBJECT_STORE", store.address());
    }

    bool startHost (test::ProgramRunner& runner, const juce::StringArray& arguments = {})
    {
        return home.start (runner, environment, arguments);
    }

    test::HostHome home;
    juce::File settings;
    juce::String pipePath;
    juce::StringPairArray environment;
    test::LocalObjectStore store;
};

TEST_F (SonvellaDawProgramTest, StartsHiddenPreparesSettingsAndQuitsOnSystemRequest)
{
    settings.getChildFile ("SonvellaDaw_temp.settings").replaceWithText ("x");
    settings.getChildFile ("old_temp_copy.settings").replaceWithText ("x");
    settings.getChildFile ("SonvellaRelay.settings").replaceWithText ("x");

    test::ProgramRunner host;
    ASSERT_TRUE (startHost (host));

    // The pipe exists once start-up has passed the settings step.
    test::TestPipePeer peer;
    ASSERT_TRUE (peer.open (pipePath, host));

    auto settingsFile = settings.getChildFile ("SonvellaDaw.settings");
    EXPECT_TRUE (test::runUntil ([&] { return settingsFile.loadFileAsString().contains ("TEST"); }, host));
    auto xml = juce::parseXML (settingsFile);
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByAttribute ("name", "test"), nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("name", "test")->getStringAttribute ("val"), "TEST");

    EXPECT_FALSE (settings.getChildFile ("SonvellaDaw_temp.settings").exists());
    EXPECT_FALSE (settings.getChildFile ("old_temp_copy.settings").exists());
    EXPECT_TRUE (settings.getChildFile ("SonvellaRelay.settings").exists());

    juce::Thread::sleep (300); // a window would be mapped by now: nothing may come
    EXPECT_EQ (countViewableWindows (host.processId()), 0) << "start-up shows no window";

    host.signal (SIGTERM);
    EXPECT_EQ (host.waitForExit(), 0) << host.describe();
    EXPECT_FALSE (host.output().contains ("Leaked objects")) << host.output();
}

// A developer's config.txt in the checkout names a folder of resources: the
// program builds its views from there instead of its embedded set. The
// program runs from a copy of the checkout, as other tests run the real one
// at the same time.
TEST_F (SonvellaDawProgramTest, ADeveloperConfigurationInTheCheckoutChangesItsViews)
{
    const juce::File built (test::paths::sonvellaDaw());
    ASSERT_EQ (test::CheckoutCopy::configFileOf (built).getParentDirectory().getFullPathName(),
               test::CheckoutCopy::checkoutConfigFolder().getFullPathName())
        << built.getFullPathName() << ": the build folder must be build/NAME in the checkout";

    test::CheckoutCopy checkout;
    const auto program = checkout.place (built);
    ASSERT_TRUE (program.existsAsFile());
    const auto resources = checkout.copyResources ("Host");
    ASSERT_TRUE (test::resizeViewDescription (resources.getChildFile ("AudioSettingsView.json"), 640, 360));

    // The window that the plug-in opens, from one run of the program.
    const auto audioSettingsWindow = [&]
    {
        test::ProgramRunner host;
        EXPECT_TRUE (home.start (host, environment, {}, program.getFullPathName()));
        test::TestPipePeer peer;
        EXPECT_TRUE (peer.open (pipePath, host));
        EXPECT_TRUE (peer.sendText ("open_audio_settings")) << host.describe();

        juce::Rectangle<int> size;
        EXPECT_TRUE (test::runUntil ([&] { return ! (size = sizeOfOnlyWindow (host.processId())).isEmpty(); }, host));

        host.signal (SIGTERM);
        EXPECT_EQ (host.waitForExit(), 0) << host.describe();
        return size;
    };

    const auto embedded = audioSettingsWindow();
    checkout.useResourceFolder (resources);
    const auto edited = audioSettingsWindow();

    EXPECT_FALSE (embedded.isEmpty());
    EXPECT_EQ (edited.getWidth() - embedded.getWidth(), 640 - 580) << embedded.toString() << " " << edited.toString();
    EXPECT_EQ (edited.getHeight() - embedded.getHeight(), 360 - 320) << embedded.toString() << " " << edited.toString();
}

TEST_F (SonvellaDawProgramTest, ASecondLaunchHandsItsDeepLinkToTheFirst)
{
    test::ProgramRunner first;
    ASSERT_TRUE (startHost (first, { "sonvella://collab_code=AB&referral_id=R1&session_id=7" }));

    test::TestPipePeer peer;
    ASSERT_TRUE (peer.open (pipePath, first));
    ASSERT_TRUE (peer.sendText ("Connected")) << first.describe();
    EXPECT_TRUE (peer.waitFor ("ready_for_login~AB~R1~7"));

    test::ProgramRunner second;
    ASSERT_TRUE (startHost (second, { "sonvella://collab_code=CD&session_id=99" }));
    EXPECT_TRUE (test::endsCleanly (second, first));

    EXPECT_TRUE (peer.waitFor ("connect_to_studio~CD~0~99"));
    EXPECT_TRUE (first.isRunning());

    first.signal (SIGTERM);
    EXPECT_EQ (first.waitForExit(), 0) << first.describe();
    EXPECT_TRUE (peer.waitFor ("disconnect"));
}

TEST_F (SonvellaDawProgramTest, TheHostsOfTwoUsersRunSideBySide)
{
    // Another user: a home, settings folder and pipe of its own.
    test::HostHome otherHome;
    auto otherEnvironment = environment;
    otherHome.setUp (otherEnvironment);

    test::ProgramRunner mine, theirs;
    ASSERT_TRUE (startHost (mine));
    ASSERT_TRUE (otherHome.start (theirs, otherEnvironment));

    test::TestPipePeer myPeer, theirPeer;
    ASSERT_TRUE (myPeer.open (pipePath, mine));
    ASSERT_TRUE (theirPeer.open (otherHome.pipePath, theirs));
    EXPECT_TRUE (mine.isRunning());
    EXPECT_TRUE (theirs.isRunning());

    for (auto* host : { &mine, &theirs })
    {
        host->signal (SIGTERM);
        EXPECT_EQ (host->waitForExit(), 0) << host->describe();
    }
}

TEST_F (SonvellaDawProgramTest, ALaunchThatFindsItsUsersInstanceClaimedEndsUnstarted)
{
    // A launch of the same user holds the claim, and never takes a hand-over.
    auto claim = platform::claimInstance ("SonvellaDaw", settings.getFullPathName().toStdString());
    ASSERT_NE (claim, nullptr);

    test::ProgramRunner second;
    ASSERT_TRUE (startHost (second, { "sonvella://collab_code=CD&session_id=99" }));
    EXPECT_EQ (second.waitForExit(), 0) << second.describe();
    EXPECT_FALSE (juce::File (pipePath + "_in").exists()) << "it never started up";

    claim.reset();

    test::ProgramRunner third;
    ASSERT_TRUE (startHost (third));
    test::TestPipePeer peer;
    ASSERT_TRUE (peer.open (pipePath, third));
    third.signal (SIGTERM);
    EXPECT_EQ (third.waitForExit(), 0) << third.describe();
}

TEST_F (SonvellaDawProgramTest, ASystemQuitIsRefusedWhileRecording)
{
    test::ProgramRunner host;
    ASSERT_TRUE (startHost (host));

    test::TestPipePeer peer;
    ASSERT_TRUE (peer.open (pipePath, host));

    // Each command is followed by "connected": once its answer is back, the
    // command before it has been handled and its bus message posted ahead of
    // anything the quit request posts.
    const auto sendAndSettle = [&] (const juce::String& command, int answers)
    {
        return peer.sendText (command) && peer.sendText ("connected")
            && test::runUntil ([&] { return countOf (peer.received(), "ready_for_login~0~0~0") >= answers; }, host);
    };

    ASSERT_TRUE (sendAndSettle ("record_start", 1));
    host.signal (SIGTERM);
    EXPECT_TRUE (peer.waitFor ("recording_in_progress"));
    EXPECT_TRUE (host.isRunning());

    ASSERT_TRUE (sendAndSettle ("record_end", 2));
    host.signal (SIGTERM);
    EXPECT_EQ (host.waitForExit(), 0) << host.describe();
    EXPECT_TRUE (peer.waitFor ("disconnect"));
}

TEST_F (SonvellaDawProgramTest, QuitApplicationFromThePlugInEndsTheProgram)
{
    test::ProgramRunner host;
    ASSERT_TRUE (startHost (host));

    test::TestPipePeer peer;
    ASSERT_TRUE (peer.open (pipePath, host));
    ASSERT_TRUE (peer.sendText ("quit_application")) << host.describe();

    EXPECT_EQ (host.waitForExit(), 0) << host.describe();
}

TEST (PlugInBundleTest, BothPlugInsAreLoadableVst3Bundles)
{
    juce::VST3PluginFormat format;

    for (auto [path, name] : { std::pair { test::paths::relayBundle(), "Sonvella" }, std::pair { test::paths::standInBundle(), "SonvellaLib" } })
    {
        juce::File bundle (path);
        EXPECT_TRUE (bundle.isDirectory()) << path;
        EXPECT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/" + juce::String (name) + ".so").existsAsFile()) << path;

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, path);
        ASSERT_EQ (found.size(), 1) << path;
        EXPECT_EQ (found[0]->name, name);
    }
}

TEST (PlugInBundleTest, TheRelayIdentifiesItself)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, test::paths::relayBundle());
    ASSERT_EQ (found.size(), 1);

    EXPECT_EQ (found[0]->version, "3.0.1");
    EXPECT_EQ (found[0]->category, "Fx|Generator");
    EXPECT_EQ (found[0]->numInputChannels, 2);
    EXPECT_EQ (found[0]->numOutputChannels, 2);
}
} // namespace
} // namespace sv
