// The stand-in collaboration client, loaded in-process as a VST3 plug-in,
// meets the host's connection on a real pipe.
#include "host/pipe/DeepLink.h"
#include "host/pipe/SvProcessConnection.h"
#include "tests/host/support/BusRecorder.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/StandInControl.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

namespace sv
{
namespace
{
// The pipe path and the link are in place before the plug-in loads, so its first "connected" is
// answered with C9, R and S.
TEST (StandInPlugInTest, LoadedInProcessItConnectsToTheHostPipeAndExchangesCommands)
{
    test::StandInControl control;
    control.useInThisProcess();
    auto pipe = test::makeTempFolder ("pipe").getChildFile ("svStandalone").getFullPathName();
    ::setenv ("SONVELLA_HOST_PIPE", pipe.toRawUTF8(), 1);

    EventBus::create();
    ProcessWide<DeepLinkValues>::create();
    auto& connection = ProcessWide<SvProcessConnection>::create();
    ASSERT_TRUE (connection.createHostPipe());
    parseDeepLink ("app://collab_code=C9&referral_id=R&session_id=S");

    {
        // The recorder and the plug-in live in this block, so both are gone before the connection
        // and the bus are destroyed below.
        test::BusRecorder bus;
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, test::paths::standInBundle());
        ASSERT_EQ (found.size(), 1);

        juce::String error;
        auto plugIn = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
        ASSERT_NE (plugIn, nullptr) << error;

        EXPECT_TRUE (control.waitForJournalLine ("host > connected")) << control.describe();
        EXPECT_TRUE (control.waitForJournalLine ("host < ready_for_login~C9~R~S")) << control.describe();

        control.send ("host-send open_view~Login~640~480");
        EXPECT_TRUE (test::runUntil ([&] { return bus.messages().contains ("open_view~Login~640~480"); }))
            << bus.messages().joinIntoString ("|");

        sendPipeMessage ("set_size~800~600");
        EXPECT_TRUE (control.waitForJournalLine ("host < set_size~800~600")) << control.describe();

        // An unknown control command must leave a state line naming it with its arguments.
        control.send ("no-such-command 1 2");
        EXPECT_TRUE (control.waitForJournalLine ("state = unknown_command no-such-command 1 2")) << control.describe();

        plugIn.reset();
    }

    // Teardown runs in reverse order of creation, and both environment variables are unset so
    // later tests in this process don't see them.
    ProcessWide<SvProcessConnection>::destroy();
    ProcessWide<DeepLinkValues>::destroy();
    EventBus::destroy();
    ::unsetenv ("SONVELLA_HOST_PIPE");
    ::unsetenv ("SONVELLA_STANDIN_DIR");
}
} // namespace
} // namespace sv
