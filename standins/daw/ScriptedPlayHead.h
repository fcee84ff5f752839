#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace sv::standin
{
/** The stand-in DAW's transport: playing or stopped, at a position in samples
    that advances with every block processed while playing. 120 bpm, 4/4. */
class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    explicit ScriptedPlayHead (double sampleRate);

    juce::Optional<PositionInfo> getPosition() const override;

    void setPlaying (bool shouldPlay) noexcept { playing = shouldPlay; }
    bool isPlaying() const noexcept { return playing; }

    void setPositionInSamples (juce::int64 newPosition) noexcept { position = newPosition; }
    juce::int64 positionInSamples() const noexcept { return position; }

    /** Called after each block: moves the position on while playing. */
    void advance (int numSamples) noexcept;

private:
    const double sampleRate;
    std::atomic<bool> playing { false };
    std::atomic<juce::int64> position { 0 };
};
} // namespace sv::standin
