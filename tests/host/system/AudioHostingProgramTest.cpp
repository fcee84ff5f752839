// The built host on a real audio device (a JACK dummy server of the test's
// own), installing the stand-in plug-in from the local object store,
// loading it, swapping it and unloading it at the end.
#include "tests/host/system/HostHome.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/JackServer.h"
#include "tests/support/JackSignalClient.h"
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
class AudioHostingProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (jack.isRunning()) << jack.describe();
        install = home.settings;
        install.createDirectory();

        home.chooseJackDevice();

        environment = jack.environment();
        home.setUp (environment);
        environment.set ("SONVELLA_REGISTRY_FILE", home.folder.getChildFile ("no-registry").getFullPathName());
        environment.set ("SONVELLA_OPEN_LOG", home.folder.getChildFile ("opened.txt").getFullPathName());
        environment.set ("SONVELLA_STANDIN_DIR", control.folder().getFullPathName());

        store.put (SV_CONFIG_BUCKET, "startup_config.json",
                   "{\"sonvella-standalone-version\": \"3.0.15\", \"sonvella-plugin-version\": \"" SV_PUBLISHED_PLUGIN_VERSION "\"}");
        ASSERT_TRUE (store.publishBuiltPlugIn());
        ASSERT_TRUE (store.start());
        environment.set ("SONVELLA_OBJECT_STORE", store.address());
    }

    void TearDown() override
    {
        if (host.isRunning())
        {
            host.signal (SIGKILL);
            host.waitForExit();
        }
    }

    int count (const juce::String& line) const
    {
        int n = 0;

        for (auto& l : control.journal())
            n += l == line ? 1 : 0;

        return n;
    }

    /** What the host's work leans on: the host, the JACK server it plays
        on, and the store it downloads the plug-in from. */
    test::Lifeline programs() { return { &host, &jack.program(), &store.program() }; }

    ::testing::AssertionResult waitForCount (const juce::String& line, int wanted)
    {
        return test::runUntil ([&] { return count (line) >= wanted; }, programs()) << "\n" << control.describe();
    }

    /** Waits for the plug-in's greeting number wanted; a host without its JACK
        server (no device, no plug-in) ends the wait at once and fails it. */
    ::testing::AssertionResult waitForGreeting (int wanted)
    {
        juce::String jackFailures;
        auto greeted = test::runUntil ([&]
                                       {
                                           jackFailures = test::jackFailuresIn (host.output());
                                           return jackFailures.isNotEmpty() || count ("host < ready_for_login~0~0~0") >= wanted;
                                       },
                                       programs());

        if (jackFailures.isNotEmpty())
            return ::testing::AssertionFailure() << "the host could not reach its JACK server " << jack.getName() << ":\n" << jackFailures;

        if (! greeted)
            greeted << "\ngreeting " << wanted << " did not come; the stand-in's journal:\n" << control.describe();

        return greeted;
    }

    test::JackServer jack;
    test::StandInControl control;
    test::LocalObjectStore store;
    test::ProgramRunner host;
    test::HostHome home;
    juce::File install;
    juce::StringPairArray environment;
};

TEST_F (AudioHostingProgramTest, InstallsLoadsSwapsAndUnloadsTheStandIn)
{
    ASSERT_TRUE (home.start (host, environment));

    // Downloaded, installed, loaded: the plug-in speaks and is greeted.
    ASSERT_TRUE (waitForGreeting (1));
    const auto journal = control.journal();
    const auto firstCreated = std::find_if (journal.begin(), journal.end(), [] (auto& line) { return line.startsWith ("state = created "); });
    ASSERT_NE (firstCreated, journal.end()) << control.describe();
    EXPECT_EQ (*firstCreated, "state = created SonvellaLib.vst3") << control.describe();
    EXPECT_TRUE (waitForCount ("state = editor_open 640x480", 1));
    EXPECT_TRUE (waitForCount ("host < bypass_input~0", 1));

    // Audio input reaches the output through the plug-in (-0.5 times).
    test::JackSignalClient signal (jack.getName());
    ASSERT_TRUE (signal.isOpen());
    ASSERT_TRUE (test::runUntil ([&] { return signal.connectToHost(); }, programs()));
    EXPECT_TRUE (test::runUntil ([&] { return signal.outputsWere (-0.125f, 0.25f); }, programs())) << signal.describe();

    // The plug-in leaves a newer build and asks for the swap.
    control.send ("leave-build temp");
    ASSERT_TRUE (control.waitForJournalLine ("build = left tempSonvellaLib.vst3", programs()));
    control.send ("host-send swap_versions");

    EXPECT_TRUE (waitForCount ("host < disconnect", 1));
    EXPECT_TRUE (waitForCount ("state = created tempSonvellaLib.vst3", 1));
    EXPECT_TRUE (waitForCount ("host < ready_for_login~0~0~0", 2));
    EXPECT_TRUE (waitForCount ("state = editor_open 640x480", 2));
    EXPECT_TRUE (test::runUntil ([&] { return signal.outputsWere (-0.125f, 0.25f); }, programs())) << signal.describe();
    EXPECT_EQ (count ("host < bypass_input~0"), 1) << "once per run";

    // Quitting unloads the plug-in, which hears "disconnect".
    host.signal (SIGTERM);
    EXPECT_EQ (host.waitForExit(), 0) << host.describe();
    EXPECT_EQ (count ("host < disconnect"), 2) << control.describe();
    EXPECT_FALSE (host.output().contains ("Leaked objects")) << host.output();

    // The next normal load promotes the temporary copy.
    ASSERT_TRUE (install.getChildFile ("tempSonvellaLib.vst3").isDirectory());
    const auto createdBefore = count ("state = created SonvellaLib.vst3");
    ASSERT_TRUE (home.start (host, environment));
    EXPECT_TRUE (waitForCount ("state = created SonvellaLib.vst3", createdBefore + 1));
    EXPECT_TRUE (waitForGreeting (3));
    EXPECT_FALSE (install.getChildFile ("tempSonvellaLib.vst3").exists());
    EXPECT_TRUE (install.getChildFile ("SonvellaLib.vst3/Contents/x86_64-linux/SonvellaLib.so").existsAsFile());

    host.signal (SIGTERM);
    EXPECT_EQ (host.waitForExit(), 0) << host.describe();
}
} // namespace
} // namespace sv
