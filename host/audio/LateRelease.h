#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace sv
{
/** Deletes an unloaded plug-in's editor and graph once nothing that JUCE
    queued for them can still run, instead of at once.

    On Linux JUCE 7.0.5 queues work for a plug-in's editor and its plug-in
    with bare pointers: the editor's embedding of the plug-in's window answers
    a resize of that window with a message to itself, and the VST3 host frees
    its run loop together with the last plug-in instance while the same
    message-loop round may still call that run loop's file-descriptor
    callbacks. So the editor leaves the view at once, its embedding lets go
    of the plug-in's window and takes no other (so it queues nothing more),
    and it is deleted behind every message queued by then; its graph follows
    at the end of the next message-loop round, or of this one when an
    earlier graph is due then: after every run-loop callback of that round.
    The program creates one at start and deletes it after its message loop
    has ended (what still waits goes then); without one, both go at once. */
class LateRelease final
{
public:
    LateRelease();
    ~LateRelease();

    /** Takes the editor out of view and deletes it, then the graph: late
        when a LateRelease exists, at once otherwise. Either may be null. */
    static void release (std::unique_ptr<juce::AudioProcessorEditor> editor,
                         std::unique_ptr<juce::AudioProcessorGraph> graph);

private:
    struct Pimpl;
    std::unique_ptr<Pimpl> pimpl;

    JUCE_DECLARE_NON_COPYABLE (LateRelease)
};
} // namespace sv
