#pragma once

#include "standins/client/RelaySegmentReader.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace sv::standin
{
class CommandPoller;
class Journal;

/** The collaboration client's side of the relay: serves the relay pipe, keeps
    the segment's peerOnline set while it does, reads the audio the relay
    forwards, and sends record_start / record_end when told to.

    Everything it sees goes to the journal ("relay < play~...", "segment = read
    512 samples", ...); the samples it reads are appended to two files of
    float32 values when a dump folder is given. */
class RelayLink final : private juce::Timer
{
public:
    /** Registers "relay-send <text>", "relay-close" and "segment-set <field> <value>" with
        the poller and starts serving at once. dumpFolder may be an invalid
        File: nothing is dumped then. */
    RelayLink (Journal& journal, CommandPoller& commands, juce::File dumpFolder);

    /** Clears peerOnline and closes the pipe. */
    ~RelayLink() override;

    /** File names of the dumped channels inside the dump folder. */
    static constexpr const char* leftDumpName = "segment-left.f32";
    static constexpr const char* rightDumpName = "segment-right.f32";

    /** Segment poll period while a relay is online, streaming or talking on
        the pipe, and while none is. */
    static constexpr int fastPollMs = 5;
    static constexpr int slowPollMs = 100;

private:
    class PipeServer;

    void timerCallback() override;
    void send (const juce::String& text);
    void setField (const juce::String& arguments);
    void closePipe();
    void received (const juce::String& text);
    void dump (const float* left, const float* right, int count);

    Journal& journal;
    juce::File dumpFolder;
    RelaySegmentReader segment;
    std::unique_ptr<PipeServer> pipe;
    bool relaySeen = false;
    int lastFlags[3] { -1, -1, -1 };
};
} // namespace sv::standin
