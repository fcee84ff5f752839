/*
 * Turns a text name into a test signal and computes each sample from its channel and absolute
 * index alone. This lets fill start at any index, and lets observe recompute exactly what a track
 * was fed.
 */
#include "standins/daw/TestSignal.h"

#include <cmath>

namespace sv::standin
{
std::optional<TestSignal> TestSignal::parse (const juce::String& text, double sampleRate)
{
    TestSignal signal;
    signal.sampleRate = sampleRate;

    if (text == "ramp")
        signal.kind = Kind::ramp;
    else if (text == "silence")
        signal.kind = Kind::silence;
    else if (text.startsWith ("sine:") && text.fromFirstOccurrenceOf (":", false, false).getDoubleValue() > 0.0)
    {
        signal.kind = Kind::sine;
        signal.frequency = text.fromFirstOccurrenceOf (":", false, false).getDoubleValue();
    }
    else
        return std::nullopt;

    return signal;
}

float TestSignal::sample (int channel, juce::int64 index) const noexcept
{
    if (channel > 1)
        return 0.0f;

    switch (kind)
    {
        case Kind::ramp:
        {
            constexpr juce::int64 period = 1 << 24;
            // For example, index 0 gives 1/2^24 and index 2^24-1 gives 1.0; the next index wraps
            // back to 1/2^24.
            auto value = (float) (index % period + 1) * (1.0f / (float) period);
            return channel == 0 ? value : -value;
        }
        case Kind::sine:
            // The phase comes from the absolute index, so blocks join without a jump.
            return (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * (double) index / sampleRate));
        case Kind::silence:
            break;
    }

    return 0.0f;
}

void TestSignal::fill (juce::AudioBuffer<float>& buffer, int numSamples, juce::int64 firstIndex) const noexcept
{
    // Channels above 1 are filled with zeros through sample.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = sample (channel, firstIndex + i);
    }
}
} // namespace sv::standin
