/*
 * Reports a fixed 120 bpm, 4/4 transport computed from one atomic sample count. The audio thread
 * advances that count, while the message thread may set it or start and stop playback.
 */
#include "standins/daw/ScriptedPlayHead.h"

namespace sv::standin
{
namespace
{
constexpr double beatsPerMinute = 120.0;
}

ScriptedPlayHead::ScriptedPlayHead (double rate)
    : sampleRate (rate)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ScriptedPlayHead::getPosition() const
{
    const auto samples = position.load();
    const auto seconds = (double) samples / sampleRate;
    const auto beats = seconds * beatsPerMinute / 60.0;

    PositionInfo info;
    info.setIsPlaying (playing.load());
    info.setTimeInSamples (samples);
    info.setTimeInSeconds (seconds);
    info.setBpm (beatsPerMinute);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setPpqPosition (beats);
    // For example, 150000 samples at 48000 Hz give 3.125 s and 6.25 beats, so the last bar starts
    // at floor (6.25 / 4) * 4 = 4.
    info.setPpqPositionOfLastBarStart (std::floor (beats / 4.0) * 4.0);
    return info;
}

void ScriptedPlayHead::advance (int numSamples) noexcept
{
    if (playing.load())
        position += numSamples;
}
} // namespace sv::standin
