// The start-up steps that read the configuration and check the plug-in.
#include "host/app/HostServices.h"
#include "host/startup/StartupSteps.h"
#include "host/views/MainView.h"
#include "platform/Platform.h"
#include "tests/host/support/BusRecorder.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/core/EventBus.h"

#include <gtest/gtest.h>

namespace sv
{
namespace
{
// Each test gets a fresh event bus with a recorder on it, plus a registry file pointing
// platform::installPathKey at a temporary install folder.
class StartupStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EventBus::create();
        recorder = std::make_unique<test::BusRecorder>();
        install = test::makeTempFolder ("install");
        // The registry is one key=path line ending in a newline.
        test::registryFile().replaceWithText (juce::String (platform::installPathKey) + "=" + install.getFullPathName() + "\n");
    }

    void TearDown() override
    {
        // The recorder leaves the bus in its destructor, so it must go before the bus is
        // destroyed.
        recorder.reset();
        EventBus::removeAllListeners();
        EventBus::destroy();
        test::registryFile().deleteFile();
    }

    /** The messages posted by now, once the message loop has delivered them. */
    juce::String delivered()
    {
        // A marker posted after the step's own messages is delivered after them once the bus keeps
        // posting order. Waiting for it therefore means all earlier posts have arrived. The marker
        // is dropped and the record is cleared for the next call. For example, the record
        // "post_initialize", "end-of-step" yields "post_initialize", and several messages are
        // joined with "|".
        EventBus::send ("end-of-step");
        recorder->waitFor ("end-of-step");
        auto result = recorder->messages();
        result.removeString ("end-of-step");
        recorder->clear();
        return result.joinIntoString ("|");
    }

    juce::File configuration (const juce::String& text)
    {
        // Every call overwrites the same startup_config.json in the install folder.
        auto file = install.getChildFile ("startup_config.json");
        file.replaceWithText (text);
        return file;
    }

    std::unique_ptr<test::BusRecorder> recorder;
    juce::File install;
};

TEST_F (StartupStepsTest, TheHostVersionDecidesBetweenInstallerAndPlugIn)
{
    struct Case
    {
        const char* text;
        const char* posted;
        const char* remote;
    };

    // Each row gives the config text, the one message it should post ("" for none) and
    // remoteStandaloneVersion afterwards. Text that is not a JSON object posts nothing and leaves
    // the variable alone. An unsafe version text reads as "", and a number reads as its digits.
    const Case cases[] = {
        { R"({"sonvella-standalone-version": "3.0.15"})", "post_initialize", "3.0.15" },
        { R"({"sonvella-standalone-version": "3.0.16", "x": [1]})", "download_new_standalone", "3.0.16" },
        { R"({"sonvella-standalone-version": "2.9.99"})", "post_initialize", "2.9.99" },
        { R"({"sonvella-plugin-version": "1.0.0"})", "post_initialize", "" },
        { R"({"sonvella-standalone-version": 4})", "download_new_standalone", "4" },
        { R"({"sonvella-standalone-version": "9.0/../../x?y"})", "post_initialize", "" },
        { "<Error><Code>NoSuchKey</Code></Error>", "", "unchanged" },
        { "", "", "unchanged" },
        { R"({"sonvella-standalone-version": "3.0.)", "", "unchanged" },
        { R"(["sonvella-standalone-version", "9.0.0"])", "", "unchanged" },
        { "\"9.0.0\"", "", "unchanged" },
    };

    for (const auto& c : cases)
    {
        // The sentinel shows whether the step wrote the variable at all.
        remoteStandaloneVersion = "unchanged";
        processStartupConfig (configuration (c.text));

        EXPECT_EQ (delivered(), c.posted) << c.text;
        EXPECT_EQ (remoteStandaloneVersion, c.remote) << c.text;
    }

    // Clears the shared variable so later tests do not see this test's value.
    remoteStandaloneVersion = {};
}

TEST_F (StartupStepsTest, ThePlugInVersionIsKeptInTheMainView)
{
    MainView view;
    EventBus::removeListener (&view); // only the step is under test, not what the view does next

    processPluginVersion (view, configuration (R"({"sonvella-plugin-version": "2.4.1"})"));
    EXPECT_EQ (delivered(), "download_sonvella");
    EXPECT_EQ (view.pluginVersion, "2.4.1");

    // "[]" is not an object, so nothing is posted and the kept version stays. "{}" is an object
    // without the key, so the version reads as empty and the download is still posted.
    processPluginVersion (view, configuration ("[]"));
    EXPECT_EQ (delivered(), "");
    EXPECT_EQ (view.pluginVersion, "2.4.1");

    processPluginVersion (view, configuration ("{}"));
    EXPECT_EQ (delivered(), "download_sonvella");
    EXPECT_EQ (view.pluginVersion, "") << "a missing version reads as empty";
}

TEST_F (StartupStepsTest, AWaitingNewerBuildIsSwappedInBeforeTheCheck)
{
    auto makeBuild = [this] (const juce::String& name, const juce::String& marker)
    {
        auto library = install.getChildFile (name + ".vst3/Contents/x86_64-linux/" + name + ".so");
        library.create();
        library.replaceWithText (marker);
    };

    const auto installed = install.getChildFile ("SonvellaLib.vst3/Contents/x86_64-linux/SonvellaLib.so");

    struct Case
    {
        bool hasInstalled, hasNewer;
        const char* posted;
        const char* content;
    };

    // A waiting SonvellaLibNew bundle always replaces the installed one before load_sonvella is
    // posted. With neither bundle present, download_startup_config is posted, and a null content
    // means no installed bundle should exist.
    const Case cases[] = {
        { true, true, "load_sonvella", "new" },
        { false, true, "load_sonvella", "new" },
        { true, false, "load_sonvella", "old" },
        { false, false, "download_startup_config", nullptr },
    };

    for (const auto& c : cases)
    {
        // Both bundles are removed so each case starts from only what it builds.
        install.getChildFile ("SonvellaLib.vst3").deleteRecursively();
        install.getChildFile ("SonvellaLibNew.vst3").deleteRecursively();

        if (c.hasInstalled)
            makeBuild ("SonvellaLib", "old");
        if (c.hasNewer)
            makeBuild ("SonvellaLibNew", "new");

        startLibraryLoad();

        EXPECT_EQ (delivered(), c.posted);
        // After the step, the newer bundle is gone in every case, whether it was moved into place
        // or never existed.
        EXPECT_FALSE (install.getChildFile ("SonvellaLibNew.vst3").exists());

        if (c.content != nullptr)
            EXPECT_EQ (installed.loadFileAsString(), c.content);
        else
            EXPECT_FALSE (install.getChildFile ("SonvellaLib.vst3").exists());
    }
}
} // namespace
} // namespace sv
