// The audio manager on a real device: JACK's dummy back end, paced in real
// time, which offers only its own rate and size (requests against a device
// that offers others: AudioSettingsRequestTest).
#include "host/audio/AudioManager.h"
#include "tests/host/audio/AudioTestSupport.h"
#include "tests/support/JackServer.h"
#include "tests/support/ProgramWait.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPipePeer.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/StateStore.h"

#include <gtest/gtest.h>

namespace sv
{
namespace
{
class JackDeviceTest : public test::AudioHostFixture
{
protected:
    void startJack()
    {
        settingsStore().getUserSettings()->setValue ("audioSetup", juce::String (test::jackDeviceSetup));
        audio().initialiseAudio();
    }

    /** The plug-in's side of the pipe, greeted by the host. */
    void connectPeer()
    {
        ASSERT_TRUE (peer.open (pipePath));
        ASSERT_TRUE (peer.sendText ("connected"));
        ASSERT_TRUE (peer.waitFor ("ready_for_login~0~0~0"));
    }

    juce::StringArray confirmations() const
    {
        juce::StringArray found;

        for (auto& m : peer.received())
            if (m.startsWith ("update_audio_settings_confirmation"))
                found.add (m);

        return found;
    }

    test::TestPipePeer peer;
};

struct Request
{
    const char* text;
    const char* answer; // nullptr: none
    double rateAfter;
    int sizeAfter;
};

void checkRequests (JackDeviceTest& fixture, test::TestPipePeer& peer, AudioManager& audio, test::JackServer& server,
                    std::initializer_list<Request> requests, std::function<juce::StringArray()> confirmations)
{
    juce::StringArray expected;

    for (const auto& r : requests)
    {
        SCOPED_TRACE (r.text);
        ASSERT_TRUE (peer.sendText (r.text));

        if (r.answer != nullptr)
        {
            expected.add (r.answer);
            // The answer follows what the device on the server took. The
            // host answers in this process, at its own pace: a missing answer
            // fails within the bound of the test's own work.
            ASSERT_TRUE (test::runUntil ([&] { return confirmations().size() == expected.size(); }, server.program(), test::ownWorkMs()))
                << confirmations().joinIntoString ("|");
        }
        else
        {
            // A request that changes nothing is answered by nothing: the next
            // answer must be the next request's.
            test::runUntil ([] { return false; }, 200);
        }

        EXPECT_EQ (confirmations(), expected);
        auto* device = audio.deviceManager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_DOUBLE_EQ (device->getCurrentSampleRate(), r.rateAfter);
        EXPECT_EQ (device->getCurrentBufferSizeSamples(), r.sizeAfter);
        EXPECT_TRUE (device->isPlaying());
    }

    juce::ignoreUnused (fixture);
}

TEST_F (JackDeviceTest, AudioSettingsRequestsOnAJackDeviceThatOffersOnlyItsOwnSettings)
{
    auto& server = test::processJackServer();
    ASSERT_TRUE (server.isRunning()) << server.describe();
    startJack();
    auto* device = audio().deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << "no JACK device";
    EXPECT_EQ (device->getTypeName(), "JACK");
    EXPECT_DOUBLE_EQ (device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 512);
    connectPeer();

    checkRequests (*this, peer, audio(), server,
                   {
                       { "update_audio_settings_daw~48000~512", nullptr, 48000.0, 512 },
                       { "update_audio_settings_daw~44100~256", "update_audio_settings_confirmation~0~48000~512", 48000.0, 512 },
                       { "update_audio_settings_daw~48000~256", "update_audio_settings_confirmation~0~48000~512", 48000.0, 512 },
                       { "update_audio_settings_daw~48000", "update_audio_settings_confirmation~0~48000~512", 48000.0, 512 },
                   },
                   [this] { return confirmations(); });

    // The requested values are kept for the mismatch notice.
    EXPECT_EQ (StateStore::getNumber ("display_audio_warning"), 1.0);
    EXPECT_EQ (StateStore::getNumber ("daw_sample_rate"), 48000.0);
    EXPECT_EQ (StateStore::getNumber ("daw_buffer_size"), 0.0);
}

TEST_F (JackDeviceTest, TheServerGoingAwayWhileThePlugInRunsLosesNothing)
{
    test::JackServer server;
    ASSERT_TRUE (server.isRunning()) << server.describe();
    installStandIn();
    startJack();
    ASSERT_NE (audio().deviceManager.getCurrentAudioDevice(), nullptr);
    ASSERT_TRUE (waitForPlugin (server.program())) << bus->messages().joinIntoString ("|");
    auto node = audio().getPluginNode();

    server.stop();
    // A quiet window: the lost server may not unload the plug-in.
    test::runUntil ([] { return false; }, 500);

    EXPECT_EQ (audio().getPluginNode(), node);
    EXPECT_TRUE (audio().isGraphPrepared());

    // The host still unloads cleanly (as at a swap or at shutdown).
    audio().unloadPlugin();
    EXPECT_EQ (audio().getPluginNode(), nullptr);
}
} // namespace
} // namespace sv
