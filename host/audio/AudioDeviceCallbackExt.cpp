#include "host/audio/AudioDeviceCallbackExt.h"

#include "host/audio/AudioManager.h"
#include "host/pipe/SvProcessConnection.h"
#include "toolkit/core/ProcessWide.h"

#include <cmath>

namespace sv
{
namespace
{
// The square root of the mean of the squares, summed in double precision.
// Eight running sums instead of one: with a single sum each addition waits
// for the one before, a chain as long as the block. The sums are still
// doubles, so the level is the same to far below a float's precision.
float rootMeanSquare (const float* samples, int numSamples) noexcept
{
    constexpr int lanes = 8;
    double sums[lanes] = {};
    int s = 0;

    for (; s + lanes <= numSamples; s += lanes)
        for (int k = 0; k < lanes; ++k)
            sums[k] += (double) samples[s + k] * (double) samples[s + k];

    double sum = 0.0;

    for (; s < numSamples; ++s)
        sum += (double) samples[s] * (double) samples[s];

    for (auto partial : sums)
        sum += partial;

    return (float) std::sqrt (sum / numSamples);
}
} // namespace

AudioDeviceCallbackExt::AudioDeviceCallbackExt() = default;
AudioDeviceCallbackExt::~AudioDeviceCallbackExt() = default;

void AudioDeviceCallbackExt::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;

    const auto inputs = device->getActiveInputChannels().countNumberOfSetBits();
    const auto outputs = device->getActiveOutputChannels().countNumberOfSetBits();

    // The device is not calling us while it starts, so the block's storage
    // can be replaced here.
    channels.assign ((size_t) (juce::jmax (inputs, outputs) + 2), nullptr);
    spareInputs.setSize (juce::jmax (0, inputs - outputs), juce::jmax (0, device->getCurrentBufferSizeSamples()));

    if (manager != nullptr)
        manager->deviceAboutToStart (*device);
}

void AudioDeviceCallbackExt::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                               float* const* outputs, int numOutputs,
                                                               int numSamples,
                                                               const juce::AudioIODeviceCallbackContext&)
{
    // Not started through audioDeviceAboutToStart: nothing to process with.
    if (manager == nullptr || numSamples <= 0 || channels.empty())
    {
        for (int i = 0; i < numOutputs; ++i)
            if (outputs[i] != nullptr)
                juce::FloatVectorOperations::clear (outputs[i], juce::jmax (0, numSamples));

        return;
    }

    auto& audio = *manager;
    const auto capacity = (int) channels.size();
    int numChannels = 0;

    // The outputs carry the input and are processed in place; outputs beyond
    // the inputs start silent.
    for (int i = 0; i < numOutputs; ++i)
    {
        auto* out = outputs[i];

        if (out == nullptr)
            continue;

        if (i < numInputs && inputs[i] != nullptr)
            juce::FloatVectorOperations::copy (out, inputs[i], numSamples);
        else
            juce::FloatVectorOperations::clear (out, numSamples);

        if (numChannels < capacity)
            channels[(size_t) numChannels++] = out;
    }

    // Inputs without an output of their own still reach the plug-in.
    const bool spareFits = numSamples <= spareInputs.getNumSamples();

    for (int i = numOutputs, spare = 0; spareFits && i < numInputs && spare < spareInputs.getNumChannels(); ++i, ++spare)
    {
        auto* held = spareInputs.getWritePointer (spare);

        if (inputs[i] != nullptr)
            juce::FloatVectorOperations::copy (held, inputs[i], numSamples);
        else
            juce::FloatVectorOperations::clear (held, numSamples);

        if (numChannels < capacity)
            channels[(size_t) numChannels++] = held;
    }

    juce::AudioBuffer<float> buffer (channels.data(), numChannels, numSamples);

    if (auto* connection = ProcessWide<SvProcessConnection>::get(); connection != nullptr && connection->isPeerConnected())
        std::call_once (monitorOnce, [&audio] { audio.monitorReport.triggerAsyncUpdate(); });

    if (! audio.inputEnabled.load (std::memory_order_relaxed) && ! buffer.hasBeenCleared())
        buffer.clear();

    audio.midiBuffer.clear();
    audio.midiCollector.removeNextBlockOfMessages (audio.midiBuffer, numSamples);

    float level = 0.0f;

    if (numChannels > 0 && ! buffer.hasBeenCleared())
        level = rootMeanSquare (buffer.getReadPointer (0), numSamples);

    if (level == 0.0f)
        level = -100.0f;

    audio.inputLevelLeft.store (level, std::memory_order_relaxed);

    if (audio.monoInput != nullptr && audio.monoInput->load (std::memory_order_relaxed))
    {
        audio.inputLevelRight.store (level, std::memory_order_relaxed);

        if (numChannels >= 2 && ! buffer.hasBeenCleared())
            buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
    }

    if (audio.pluginLoaded.load (std::memory_order_acquire) && audio.graphPrepared.load (std::memory_order_acquire))
        audio.graph->processBlock (buffer, audio.midiBuffer);
}
} // namespace sv
