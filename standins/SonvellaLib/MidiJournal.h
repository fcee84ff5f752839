#pragma once

#include "standins/client/Journal.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>

namespace sv::standin
{
/** Journals the MIDI the plug-in receives ("midi < note_on 1 60 100"). The
    audio thread only queues the messages (no lock, no allocation); a message-
    thread timer writes them, so a block never waits for the file. */
class MidiJournal final : private juce::Timer
{
public:
    explicit MidiJournal (Journal& journal);
    ~MidiJournal() override;

    /** Audio thread: queues the block's messages; drops them when full. */
    void push (const juce::MidiBuffer& midi) noexcept;

    /** The journal text of one message. */
    static juce::String describe (const juce::MidiMessage& message);

private:
    void timerCallback() override;

    struct Entry
    {
        juce::uint8 bytes[3] {};
        int size = 0;
    };

    Journal& journal;
    juce::AbstractFifo fifo { 1024 };
    std::array<Entry, 1024> entries;
};
} // namespace sv::standin
