// "update_audio_settings_daw" against a device that offers 44100/48000 Hz and
// 256/512 samples and starts at 48000 Hz and 512 samples.
#include "host/audio/AudioManager.h"
#include "tests/host/pipe/HostPipeFixture.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace sv
{
namespace
{
// A device with fixed offered rates and sizes; open accepts any positive rate and size and never
// returns an error, so a case that ends at an offered value shows the choice was made before open
// was called.
class FakeDevice final : public juce::AudioIODevice
{
public:
    FakeDevice() : juce::AudioIODevice ("Fake Device", "Fake") {}

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return { "L", "R" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double sampleRate, int bufferSize) override
    {
        // A zero or negative request falls back to the same 48000 Hz and 512 samples the fixture
        // sets up.
        rate = sampleRate > 0 ? sampleRate : 48000.0;
        size = bufferSize > 0 ? bufferSize : 512;
        opened = true;
        return {};
    }

    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    // The callback hears audioDeviceAboutToStart before it is kept, and isPlaying is true from
    // then until stop, which is what the test's final isPlaying check relies on after a reopen.
    void start (juce::AudioIODeviceCallback* callback) override
    {
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
        playing = callback;
    }
    void stop() override
    {
        if (playing != nullptr)
            playing->audioDeviceStopped();
        playing = nullptr;
    }
    bool isPlaying() override { return playing != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return size; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    // Bit mask 3 selects channels 0 and 1, matching the two names "L" and "R".
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 3; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    // Start values equal the fixture's setup, so "SettingsInForce" needs no change to pass.
    double rate = 48000.0;
    int size = 512;
    bool opened = false;
    juce::AudioIODeviceCallback* playing = nullptr;
};

// A device type with one device name; every createDevice call builds a new FakeDevice, so rate and
// size start again at 48000 and 512 on each one.
class FakeDeviceType final : public juce::AudioIODeviceType
{
public:
    FakeDeviceType() : juce::AudioIODeviceType ("Fake") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Fake Device" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    // Any non-null device maps to index 0, the only name in the list.
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new FakeDevice(); }
};

// One request and its expected effects; cases are read in the order name, request, answer, stored
// rate, stored buffer, applied rate, applied buffer.
struct RequestCase
{
    const char* name;
    const char* request;
    const char* answer;             // "" when the host must not answer
    double storedRate, storedBuffer;  // the state store's numbers; 0 when untouched
    // The device's rate and buffer size after the request, read straight from the current device.
    double appliedRate;
    int appliedBuffer;
};

// The case's name, also in CTest's test name (instead of the raw bytes).
void PrintTo (const RequestCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds a process-wide AudioManager whose device manager uses the fake type, on top of the pipe
// fixture's connection and bus recorder.
class AudioSettingsRequestTest : public test::HostPipeFixture,
                                 public ::testing::WithParamInterface<RequestCase>
{
protected:
    void SetUp() override
    {
        HostPipeFixture::SetUp();
        auto& devices = ProcessWide<AudioManager>::create().deviceManager;
        devices.addAudioDeviceType (std::make_unique<FakeDeviceType>());
        // Makes "Fake" the current type so the setup below opens a FakeDevice and no real
        // hardware.
        devices.setCurrentAudioDeviceType ("Fake", true);

        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputDeviceName = setup.inputDeviceName = "Fake Device";
        setup.sampleRate = 48000.0;
        setup.bufferSize = 512;
        // setAudioDeviceSetup returns an empty string on success, so any error text fails the
        // setup with that text shown.
        ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
        ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    }

    void TearDown() override
    {
        // The AudioManager goes before the pipe fixture's services, the reverse of SetUp's order.
        ProcessWide<AudioManager>::destroy();
        HostPipeFixture::TearDown();
    }
};

TEST_P (AudioSettingsRequestTest, AppliesWhatTheDeviceOffersAndAnswersWithWhatIsInForce)
{
    const auto& c = GetParam();
    test::RawPipePeer peer;
    connectPeer (peer);

    // The words after the request show when it has been handled.
    ASSERT_TRUE (peer.writeFrame (juce::String (c.request)));
    ASSERT_TRUE (peer.writeFrame ("open_audio_settings"));
    ASSERT_TRUE (test::runUntil ([&] { return busMessages.contains ("open_audio_settings"); }));

    // An empty answer marks a case where the host must stay silent, as when the request equals the
    // settings already in force.
    const bool answered = juce::String (c.answer).isNotEmpty();
    if (answered)
    {
        EXPECT_TRUE (peer.waitForFrame (c.answer)) << peer.frames().joinIntoString ("|");
    }
    // Lets any later deliveries run, so a second or stray frame would be counted below.
    settle();
    EXPECT_EQ (peer.frames().size(), answered ? 1 : 0) << peer.frames().joinIntoString ("|");
    EXPECT_EQ (busMessages.contains ("update_audio_settings_confirmation"), answered);

    // With "OtherBufferOnly" the request 48000~256 is answered with "~0~48000~256", stores 48000
    // and 256, applies 256 samples, and sets the warning to 1.
    EXPECT_EQ (StateStore::getNumber ("display_audio_warning"), answered ? 1.0 : 0.0);
    EXPECT_EQ (StateStore::getNumber ("daw_sample_rate"), c.storedRate);
    EXPECT_EQ (StateStore::getNumber ("daw_buffer_size"), c.storedBuffer);

    auto* device = ProcessWide<AudioManager>::get()->deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getCurrentSampleRate(), c.appliedRate);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), c.appliedBuffer);
    // The device must be running again after any change, not left stopped.
    EXPECT_TRUE (device->isPlaying());
}

// "RateNotOfferedBufferNotANumber" stores 96000 but the device stays at 48000 and 512; "NoBuffer"
// leaves the stored buffer at 0; the answer's second field is 1 only in the two cases that change
// both rate and buffer.
INSTANTIATE_TEST_SUITE_P (
    Requests, AudioSettingsRequestTest,
    ::testing::Values (
        RequestCase { "SettingsInForce", "update_audio_settings_daw~48000~512", "", 0, 0, 48000, 512 },
        RequestCase { "OtherRateAndBuffer", "update_audio_settings_daw~44100~256", "update_audio_settings_confirmation~1~44100~256", 44100, 256, 44100, 256 },
        RequestCase { "OtherBufferOnly", "update_audio_settings_daw~48000~256", "update_audio_settings_confirmation~0~48000~256", 48000, 256, 48000, 256 },
        RequestCase { "OtherRateOnly", "update_audio_settings_daw~44100~512", "update_audio_settings_confirmation~0~44100~512", 44100, 512, 44100, 512 },
        RequestCase { "NoBuffer", "update_audio_settings_daw~48000", "update_audio_settings_confirmation~0~48000~512", 48000, 0, 48000, 512 },
        RequestCase { "RateNotOfferedBufferNotANumber", "update_audio_settings_daw~96000~abc", "update_audio_settings_confirmation~0~48000~512", 96000, 0, 48000, 512 },
        RequestCase { "CapitalsBlanksAndSigns", "UPDATE_AUDIO_SETTINGS_DAW~ 44100Hz~+256", "update_audio_settings_confirmation~1~44100~256", 44100, 256, 44100, 256 }));
} // namespace
} // namespace sv
