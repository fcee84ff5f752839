// The built host and the console peer, each a real process, on a real pipe.
#include "tests/host/system/HostHome.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ProgramWait.h"
#include "tests/support/StandInControl.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>

namespace sv
{
namespace
{
// Fixture for one host process and one peer process that share a fresh home and one environment,
// so both open the same pipe path.
class HostPipeProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must run before any launch, because each process started here takes its variables from
        // this environment.
        home.setUp (environment);
        pipePath = home.pipePath;
        environment.set ("SONVELLA_STANDIN_DIR", control.folder().getFullPathName());
    }

    bool launchHost (test::ProgramRunner& runner, const juce::StringArray& commandLine = {})
    {
        // Every launch uses the same home, so a later launch with a deep link meets the host that
        // is already running.
        return home.start (runner, environment, commandLine);
    }

    juce::String journalText() const { return control.describe(); }

    test::HostHome home;
    test::StandInControl control;
    juce::String pipePath;
    juce::StringPairArray environment;
};

TEST_F (HostPipeProgramTest, ThePeerDrivesTheLoginTheHandOverAndTheDisconnect)
{
    test::ProgramRunner host, peer;
    ASSERT_TRUE (launchHost (host, { "sonvella://collab_code=AB&referral_id=R1&session_id=7" }));
    ASSERT_TRUE (peer.start (test::paths::peer(), { "host", "--silent" }, environment));
    ASSERT_TRUE (control.waitForJournalLine ("state = host_pipe_open", { &host, &peer }));

    // A hand-over before the peer has spoken is not sent, now or later.
    test::ProgramRunner early;
    ASSERT_TRUE (launchHost (early, { "sonvella://collab_code=EARLY" }));
    // The second launch must exit on its own while the first host keeps running.
    EXPECT_TRUE (test::endsCleanly (early, host));

    control.send ("host-send CONNECTED");
    // The host answers with the held-back code and fills the absent referral and session with 0,
    // giving "EARLY~0~0".
    EXPECT_TRUE (control.waitForJournalLine ("host < ready_for_login~EARLY~0~0", { &host, &peer }));

    test::ProgramRunner second;
    ASSERT_TRUE (launchHost (second, { "sonvella://collab_code=CD&session_id=99" }));
    EXPECT_TRUE (test::endsCleanly (second, host));
    // No referral is given, so "collab_code=CD&session_id=99" becomes "CD~0~99".
    EXPECT_TRUE (control.waitForJournalLine ("host < connect_to_studio~CD~0~99", { &host, &peer }));
    EXPECT_FALSE (journalText().contains ("connect_to_studio~EARLY"));

    // "disconnect" closes the host's end: its pipe files go away.
    control.send ("host-send disconnect");
    // The "_in" pipe file disappears once the host has closed its end, and the host keeps running
    // after that.
    EXPECT_TRUE (test::runUntil ([&] { return ! juce::File (pipePath + "_in").exists(); }, host)) << journalText();
    EXPECT_TRUE (host.isRunning());

    host.signal (SIGTERM);
    EXPECT_EQ (host.waitForExit(), 0) << host.describe();
    // The peer keeps running after the host exits until it is told to quit.
    control.send ("quit");
    EXPECT_EQ (peer.waitForExit(), 0) << peer.describe();
}

TEST_F (HostPipeProgramTest, QuitApplicationFromAPeerProcessEndsTheHost)
{
    test::ProgramRunner host, peer;
    ASSERT_TRUE (launchHost (host));
    ASSERT_TRUE (peer.start (test::paths::peer(), { "host", "--silent", "--send", "quit_application" }, environment));

    EXPECT_TRUE (test::endsCleanly (host, peer));
    // This waits only while the peer runs, because the host has already ended.
    EXPECT_TRUE (control.waitForJournalLine ("host > quit_application", peer));

    control.send ("quit");
    EXPECT_EQ (peer.waitForExit(), 0) << peer.describe();
}
} // namespace
} // namespace sv
