#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace sv
{
/** Deletes unloaded plug-in graphs at the end of the current message-loop
    round instead of at once.

    JUCE 7.0.5's VST3 host on Linux frees its run loop together with the last
    plug-in instance, while the same round may still call that run loop's
    file-descriptor callbacks (a use after free). Deleting from a callback
    that comes last in the round avoids it. The program creates one at start
    and deletes it after its message loop has ended; without one, graphs are
    deleted at once. */
class LateRelease final
{
public:
    LateRelease();
    ~LateRelease();

    /** Deletes the graph late when a LateRelease exists, at once otherwise. */
    static void release (std::unique_ptr<juce::AudioProcessorGraph> graph);

private:
    struct Pimpl;
    std::unique_ptr<Pimpl> pimpl;

    JUCE_DECLARE_NON_COPYABLE (LateRelease)
};
} // namespace sv
