#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace sv::standin
{
/** The input the stand-in DAW feeds its tracks. A sample depends only on its
    channel and its index since processing began, so a test can predict every
    sample that reaches a plug-in. */
class TestSignal final
{
public:
    enum class Kind
    {
        ramp,    ///< left = (index mod 2^24 + 1) / 2^24, right = -left: exact in float, never 0
        sine,    ///< 0.5 sin (2 pi f t), left and right alike
        silence
    };

    /** "ramp", "silence" or "sine:<hz>"; nothing for anything else. */
    static std::optional<TestSignal> parse (const juce::String& text, double sampleRate);

    /** One sample of channel 0 or 1 (other channels are silent). */
    float sample (int channel, juce::int64 index) const noexcept;

    /** Writes numSamples samples starting at firstIndex into every channel. */
    void fill (juce::AudioBuffer<float>& buffer, int numSamples, juce::int64 firstIndex) const noexcept;

private:
    Kind kind = Kind::ramp;
    double frequency = 440.0;
    double sampleRate = 48000.0;
};
} // namespace sv::standin
