/*
 * A fake JUCE audio device and its device type, for tests that drive audio blocks by hand. The
 * type creates devices whose channel counts and open failure are fixed at construction. open
 * clamps the requested channels to what the device has and falls back to default rate and size
 * when a request is not offered. start swaps the callback under the same lock that renderBlock
 * holds while calling it, so a block never runs against a callback being replaced.
 */
#include "tests/host/audio/TestAudioDevice.h"

namespace sv::test
{
namespace
{
juce::StringArray channelNames (const char* prefix, int count)
{
    juce::StringArray names;

    // Names are numbered from 1, e.g. "Out 1", "Out 2".
    for (int i = 0; i < count; ++i)
        names.add (prefix + juce::String (i + 1));

    return names;
}
} // namespace

TestAudioDevice::TestAudioDevice (int inputs, int outputs, bool fails, const juce::String& typeName)
    : juce::AudioIODevice ("Test Device", typeName), numInputs (inputs), numOutputs (outputs), failsToOpen (fails)
{
}

TestAudioDevice::~TestAudioDevice()
{
    close();
}

juce::StringArray TestAudioDevice::getOutputChannelNames()
{
    return channelNames ("Out ", numOutputs);
}

juce::StringArray TestAudioDevice::getInputChannelNames()
{
    return channelNames ("In ", numInputs);
}

juce::String TestAudioDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                    double newSampleRate, int newBufferSize)
{
    // Reopening first stops any running callback; when failsToOpen is set, the device stays
    // closed.
    close();

    if (failsToOpen)
        return "The device is in use";

    activeInputs = inputChannels;
    // Clears the requested bits at or above numInputs: bits 0 to 3 with two inputs give length 3 +
    // 1 - 2 = 2, clearing bits 2 and 3.
    activeInputs.setRange (numInputs, juce::jmax (0, activeInputs.getHighestBit() + 1 - numInputs), false);
    activeOutputs = outputChannels;
    activeOutputs.setRange (numOutputs, juce::jmax (0, activeOutputs.getHighestBit() + 1 - numOutputs), false);

    // An unoffered request falls back: 96000 Hz becomes 48000, and 1024 samples becomes 512.
    sampleRate = getAvailableSampleRates().contains (newSampleRate) ? newSampleRate : 48000.0;
    bufferSize = getAvailableBufferSizes().contains (newBufferSize) ? newBufferSize : getDefaultBufferSize();

    // Sized here so that a block allocates nothing.
    inputScratch.setSize (juce::jmax (1, numInputs), 8192);
    // The extra entry keeps each pointer vector non-empty, so data() has storage even for a device
    // with no channels.
    inputPointers.assign ((size_t) numInputs + 1, nullptr);
    outputPointers.assign ((size_t) numOutputs + 1, nullptr);

    opened = true;
    return {};
}

void TestAudioDevice::close()
{
    stop();
    opened = false;
}

void TestAudioDevice::start (juce::AudioIODeviceCallback* callback)
{
    if (! opened || callback == current)
        return;

    if (callback != nullptr)
    {
        // The new callback is prepared before it is swapped in, so renderBlock can never call an
        // unprepared callback; only non-null callbacks are counted.
        callback->audioDeviceAboutToStart (this);
        ++starts;
    }

    auto* old = current;
    {
        const juce::ScopedLock lock (callbackLock);
        current = callback;
    }

    // The replaced callback is told it stopped after the swap and outside the lock.
    if (old != nullptr)
        old->audioDeviceStopped();
}

void TestAudioDevice::stop()
{
    start (nullptr);
}

bool TestAudioDevice::renderBlock (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
{
    // Blocks are capped at the scratch buffer's 8192 samples.
    const auto numSamples = juce::jmin (input.getNumSamples(), inputScratch.getNumSamples());
    const auto ins = activeInputs.countNumberOfSetBits();
    const auto outs = activeOutputs.countNumberOfSetBits();

    // Reallocation is avoided and the contents are not cleared; the callback writes the output.
    output.setSize (outs, numSamples, false, false, true);

    for (int i = 0; i < ins; ++i)
    {
        if (i < input.getNumChannels())
            inputScratch.copyFrom (i, 0, input, i, 0, numSamples);
        else
            inputScratch.clear (i, 0, numSamples);

        inputPointers[(size_t) i] = inputScratch.getReadPointer (i);
    }

    for (int i = 0; i < outs; ++i)
        outputPointers[(size_t) i] = output.getWritePointer (i);

    // The pointers are set up before taking the lock, so the lock covers only the callback check
    // and call.
    const juce::ScopedLock lock (callbackLock);

    if (current == nullptr)
        return false;

    current->audioDeviceIOCallbackWithContext (inputPointers.data(), ins, outputPointers.data(), outs, numSamples, {});
    return true;
}

TestAudioDeviceType::TestAudioDeviceType (int inputs, int outputs, bool fails, const juce::String& typeName)
    : juce::AudioIODeviceType (typeName), numInputs (inputs), numOutputs (outputs), failsToOpen (fails)
{
}

juce::StringArray TestAudioDeviceType::getDeviceNames (bool) const
{
    return { "Test Device" };
}

juce::AudioIODevice* TestAudioDeviceType::createDevice (const juce::String& outputName, const juce::String& inputName)
{
    // Matching either name is enough; the caller owns the returned device.
    if (outputName != "Test Device" && inputName != "Test Device")
        return nullptr;

    return new TestAudioDevice (numInputs, numOutputs, failsToOpen, getTypeName());
}
} // namespace sv::test
