/*
 * Passes MIDI from the audio thread to the journal through a 1024-slot lock-free FIFO: push stores
 * up to three bytes of each event in entries, and a 20 ms message-thread timer drains the FIFO,
 * recording each entry as text built by describe.
 */
#include "standins/SonvellaLib/MidiJournal.h"

namespace sv::standin
{
MidiJournal::MidiJournal (Journal& j) : journal (j)
{
    // With an inactive journal nothing drains the FIFO, so push fills it and then drops every
    // later event.
    if (journal.isActive())
        startTimer (20);
}

MidiJournal::~MidiJournal()
{
    stopTimer();
}

void MidiJournal::push (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        auto scope = fifo.write (1);

        // A full FIFO drops the rest of this block, not just the one event.
        if (scope.blockSize1 + scope.blockSize2 == 0)
            return;

        // A one-slot write lands either in the first region or, after wrapping, in the second.
        auto& entry = entries[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        // Longer messages such as SysEx keep only their first three bytes.
        entry.size = juce::jmin (metadata.numBytes, 3);
        std::copy (metadata.data, metadata.data + entry.size, entry.bytes);
    }
}

juce::String MidiJournal::describe (const juce::MidiMessage& message)
{
    auto fields = [&] (const char* word, int a, int b)
    {
        return juce::String (word) + " " + juce::String (message.getChannel()) + " " + juce::String (a) + " " + juce::String (b);
    };

    if (message.isNoteOn())
        return fields ("note_on", message.getNoteNumber(), message.getVelocity());

    if (message.isNoteOff())
        return fields ("note_off", message.getNoteNumber(), message.getVelocity());

    if (message.isController())
        return fields ("cc", message.getControllerNumber(), message.getControllerValue());

    // Any other message is written as the hex of its stored bytes.
    return "raw " + juce::String::toHexString (message.getRawData(), message.getRawDataSize());
}

void MidiJournal::timerCallback()
{
    while (fifo.getNumReady() > 0)
    {
        auto scope = fifo.read (1);
        const auto& entry = entries[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];

        // Zero-byte events are skipped.
        if (entry.size > 0)
            journal.record ("midi", '<', describe (juce::MidiMessage (entry.bytes, entry.size)));
    }
}
} // namespace sv::standin
