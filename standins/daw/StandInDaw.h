#pragma once

#include "standins/daw/DawOptions.h"
#include "standins/daw/PluginTrack.h"
#include "standins/daw/ScriptedPlayHead.h"
#include "standins/daw/TestSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace sv::standin
{
/** The stand-in DAW: tracks of hosted plug-ins, an audio thread of its own
    that processes blocks on command or in real time, and a command runner on
    the message thread that journals what happened. */
class StandInDaw final : private juce::Thread,
                         private juce::Timer
{
public:
    StandInDaw (DawOptions options, TestSignal signal);

    /** Stops the audio thread, then deletes every track. */
    ~StandInDaw() override;

    /** Loads the plug-ins of the command line, queues the script and starts
        taking commands. */
    void start();

    /** True once "quit" has run. */
    bool isFinished() const noexcept { return quitting; }

    /** Deletes the tracks that "destroy" took out of processing. Called by the
        main loop between two rounds of message dispatch. */
    void deleteRetiredTracks();

private:
    struct Capture
    {
        int track = -1;
        int blocksLeft = 0;
        juce::File file;
        std::unique_ptr<juce::FileOutputStream> stream;
    };

    void run() override;
    void timerCallback() override;

    void pollCommandFolder();
    void execute (const juce::String& line);
    void journal (const juce::String& text);

    void load (const juce::String& bundlePath);
    PluginTrack* findTrack (const juce::String& indexText);
    void destroy (const juce::String& indexText);
    void setOffline (bool shouldBeOffline);

    void processBlock (int numSamples);
    void observe (int trackIndex, const juce::AudioBuffer<float>& output, int numSamples);

    const DawOptions options;
    const TestSignal signal;

    ScriptedPlayHead playHead;
    juce::AudioPluginFormatManager formats;
    juce::KnownPluginList knownPlugins;

    std::mutex processLock; // held by the audio thread for a block; guards the fields below
    std::vector<std::unique_ptr<PluginTrack>> tracks;
    bool offline = false;
    Capture capture;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::int64 samplesProcessed = 0;
    std::unique_ptr<juce::FileOutputStream> blockLog;

    std::atomic<int> pendingBlocks { 0 };
    std::atomic<int> pendingSize { 0 };
    std::atomic<bool> running { false };
    std::atomic<int> blocksProcessed { 0 };
    std::atomic<bool> batchDone { false };
    std::atomic<bool> captureDone { false };

    std::vector<std::pair<juce::String, std::unique_ptr<PluginTrack>>> retired;

    std::deque<juce::String> queue;
    bool waitingForBlocks = false;
    juce::uint32 pausedUntil = 0;
    bool quitting = false;
    juce::String finishedCapture;
    std::unique_ptr<juce::FileOutputStream> journalFile;
};
} // namespace sv::standin
