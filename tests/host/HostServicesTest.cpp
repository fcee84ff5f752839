/*
 * Tests the host's process-wide services: the install folder read from a registry file, creating
 * and releasing every service, the settings and developer configuration read at start, and the
 * pipe messages at release. Each fixture test points the host pipe variable at a new temporary
 * folder, then releases services and closes the settings files, so no test leaves state for the
 * next.
 */
#include "host/app/HostServices.h"
#include "host/audio/AudioManager.h"
#include "host/pipe/DeepLink.h"
#include "host/pipe/SvProcessConnection.h"
#include "platform/Platform.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPipePeer.h"
#include "toolkit/config/ConfigStore.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"

#include <gtest/gtest.h>

namespace sv
{
namespace
{
struct InstallFolderCase
{
    const char* registryText; // nullptr: no registry file at all
    juce::String expected;    // "" = the application-data fallback
};

TEST (InstallFolderTest, FollowsTheRegistryValueAndAlwaysEndsWithASeparator)
{
    const auto fallback = juce::String (platform::userAppDataFolder()) + "/Sonvella/";
    const juce::String key = platform::installPathKey;

    // A missing file, empty text, unreadable text, another key and an empty value all give the
    // fallback. A value is used as written plus one "/", so a value already ending in "/" ends in
    // "//".
    const InstallFolderCase cases[] = {
        { nullptr, fallback },
        { "", fallback },
        { "garbage without equals\n\x01\x02", fallback },
        { "HKEY_LOCAL_MACHINE\\SOFTWARE\\OTHER\\InstallPath=/elsewhere\n", fallback },
        { "HKEY_LOCAL_MACHINE\\SOFTWARE\\SONVELLA\\InstallPath=\n", fallback },
        { "HKEY_LOCAL_MACHINE\\SOFTWARE\\SONVELLA\\InstallPath=/opt/Sonvella\n", "/opt/Sonvella/" },
        { "HKEY_LOCAL_MACHINE\\SOFTWARE\\SONVELLA\\InstallPath=/opt/Sonvella/\r\n", "/opt/Sonvella//" },
        { "# comment\nHKEY_LOCAL_MACHINE\\SOFTWARE\\SONVELLA\\InstallPath=/D/Apps Dir/Sonvella\n", "/D/Apps Dir/Sonvella/" },
    };

    for (const auto& c : cases)
    {
        // Removed before every case, so an earlier case's file cannot reach the no-file case.
        test::registryFile().deleteFile();
        if (c.registryText != nullptr)
            test::registryFile().replaceWithText (c.registryText);

        auto folder = getInstallFolder();
        EXPECT_EQ (folder, c.expected) << (c.registryText ? c.registryText : "(no file)");
        // Even a doubled trailing separator must give the expected directory as the parent of a
        // file inside it.
        EXPECT_EQ (juce::File (folder + "SonvellaLib.vst3").getParentDirectory().getFullPathName() + "/",
                   c.expected.trimCharactersAtEnd ("/") + "/");
    }

    test::registryFile().deleteFile();
}

class HostServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh temporary folder per test, so pipes from one test never meet another.
        pipePath = test::makeTempFolder ("pipe").getChildFile ("svStandalone").getFullPathName();
        ::setenv ("SONVELLA_HOST_PIPE", pipePath.toRawUTF8(), 1);
    }

    void TearDown() override
    {
        releaseServices();
        settingsStore().closeFiles();
        ::unsetenv ("SONVELLA_HOST_PIPE");
    }

    juce::String pipePath;
};

TEST_F (HostServicesTest, CreatesEveryServiceOnceAndReleasesThemAll)
{
    initialiseServices();
    auto* connection = ProcessWide<SvProcessConnection>::get();

    ASSERT_TRUE (servicesExist());
    EXPECT_NE (connection, nullptr);
    EXPECT_NE (ProcessWide<AudioManager>::get(), nullptr);
    EXPECT_NE (ProcessWide<StateStore>::get(), nullptr);
    EXPECT_NE (ProcessWide<FlagStore>::get(), nullptr);
    EXPECT_NE (ProcessWide<DeepLinkValues>::get(), nullptr);
    EXPECT_TRUE (EventBus::exists());
    EXPECT_TRUE (juce::File (pipePath + "_in").exists()) << "the pipe is created at start-up";

    // A second call must leave the existing connection in place.
    initialiseServices();
    EXPECT_EQ (ProcessWide<SvProcessConnection>::get(), connection) << "a second call creates nothing";

    for (auto name : { "OpenAudioSettingsView", "OpenInstallFolder", "AudioDeviceTypeChange",
                       "AudioSetupChange", "AudioTestOutput", "AudioMonitorInput" })
        EXPECT_TRUE (ActionRegistry::getAction (name)) << name;

    releaseServices();
    EXPECT_FALSE (servicesExist());
    EXPECT_EQ (ProcessWide<SvProcessConnection>::get(), nullptr);
    EXPECT_EQ (ProcessWide<AudioManager>::get(), nullptr);
    EXPECT_EQ (ProcessWide<StateStore>::get(), nullptr);
    EXPECT_EQ (ProcessWide<FlagStore>::get(), nullptr);
    EXPECT_EQ (ProcessWide<ConfigStore>::get(), nullptr);
    EXPECT_FALSE (EventBus::exists());
    // Actions are expected to stay registered after the services go.
    EXPECT_TRUE (ActionRegistry::getAction ("OpenInstallFolder")) << "actions outlive the services";

    // Releasing twice must still leave no services.
    releaseServices();
    EXPECT_FALSE (servicesExist());
}

TEST_F (HostServicesTest, WritesTheTestKeyAndReadsTheDeveloperConfiguration)
{
    // The expectation below is that starting the services removes this temporary settings file.
    settingsFolder().getChildFile ("SonvellaDaw_temp.settings").create();

    // The built program's place in a copy of the checkout: its developer
    // configuration is that copy's Source/Resources/Config/config.txt.
    const auto checkout = test::makeTempFolder ("checkout");
    // The program is placed at the same relative path inside the temporary checkout, so the
    // configuration lookup finds the file written below.
    const auto program = checkout.getChildFile (juce::File (test::paths::sonvellaDaw()).getRelativePathFrom (juce::File (test::paths::checkout())));
    checkout.getChildFile ("Source/Resources/Config").createDirectory();
    checkout.getChildFile ("Source/Resources/Config/config.txt")
        .replaceWithText ("# where the views come from\nLOCATION_OF_RESOURCE_FOLDER=/src/Resources/Host\nENABLE_AUTO_UPDATE=0\n");

    initialiseServices (program);

    EXPECT_FALSE (settingsFolder().getChildFile ("SonvellaDaw_temp.settings").exists());
    EXPECT_EQ (settingsStore().getUserSettings()->getValue ("test"), "TEST");
    EXPECT_EQ (ConfigStore::instance().get ("LOCATION_OF_RESOURCE_FOLDER"), "/src/Resources/Host") << program.getFullPathName();
    EXPECT_EQ (ConfigStore::instance().get ("ENABLE_AUTO_UPDATE"), "0");

    // Without the file the store stays empty and the embedded set is used.
    releaseServices();
    checkout.getChildFile ("Source/Resources/Config/config.txt").deleteFile();
    initialiseServices (program);
    // A missing key reads as an empty string.
    EXPECT_EQ (ConfigStore::instance().get ("LOCATION_OF_RESOURCE_FOLDER"), "");
}

TEST_F (HostServicesTest, ReleaseSaysDisconnectAndRenewsThePipeForThePeer)
{
    initialiseServices();

    test::TestPipePeer peer;
    ASSERT_TRUE (peer.open (pipePath));
    ASSERT_TRUE (peer.sendText ("connected"));
    // The peer says "connected" and the host must answer with the login-ready message.
    ASSERT_TRUE (peer.waitFor ("ready_for_login~0~0~0"));

    releaseServices();

    EXPECT_TRUE (peer.waitFor ("disconnect"));
    // "disconnect" must be the last message the peer received.
    EXPECT_EQ (peer.received().indexOf ("disconnect"), peer.received().size() - 1);
}

TEST_F (HostServicesTest, ServicesAreUsableAfterAReleaseAndANewStart)
{
    initialiseServices();
    releaseServices();
    initialiseServices();

    StateStore::setFlag ("MonoInput", true);
    EXPECT_TRUE (StateStore::getFlag ("MonoInput"));
    EXPECT_TRUE (servicesExist());
}

TEST_F (HostServicesTest, OpenInstallFolderAsksTheShellToOpenIt)
{
    initialiseServices();
    // Cleared so the log holds only what this action opens.
    test::openLog().deleteFile();

    ActionRegistry::getAction ("OpenInstallFolder") (nullptr);

    // Exactly one path must be opened: the install folder.
    EXPECT_EQ (test::openedPaths(), juce::StringArray (getInstallFolder()));
}
} // namespace
} // namespace sv
