#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace sv::test
{
/** An audio device whose blocks the test drives itself, with samples it
    chooses: each renderBlock call is one device block, on the calling thread. */
class TestAudioDevice final : public juce::AudioIODevice
{
public:
    TestAudioDevice (int numInputs, int numOutputs, bool failsToOpen = false, const juce::String& typeName = "Test");
    ~TestAudioDevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return current != nullptr; }
    juce::String getLastError() override { return {}; }

    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Runs one block: the active inputs read from input's channels (silence
        where it has fewer), the outputs are written into output, which is
        resized to the active output count and input's sample count. Returns
        false when no callback is running. */
    bool renderBlock (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output);

    /** How many times a callback was started on this device. */
    int startCount() const noexcept { return starts; }

private:
    const int numInputs, numOutputs;
    const bool failsToOpen;
    bool opened = false;
    double sampleRate = 48000.0;
    int bufferSize = 512;
    int starts = 0;
    juce::BigInteger activeInputs, activeOutputs;
    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* current = nullptr;
    juce::AudioBuffer<float> inputScratch;
    std::vector<const float*> inputPointers;
    std::vector<float*> outputPointers;
};

/** The device type "Test" (or another name, for a second type) with one
    device, "Test Device". Added to a device manager before it is initialised,
    the types added are the only ones the manager knows. */
class TestAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    /** failsToOpen: every open returns an error, like a device in use. */
    explicit TestAudioDeviceType (int numInputs = 2, int numOutputs = 2, bool failsToOpen = false,
                                  const juce::String& typeName = "Test");

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    const int numInputs, numOutputs;
    const bool failsToOpen;
};
} // namespace sv::test
