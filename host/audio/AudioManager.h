#pragma once

#include "host/audio/AudioDeviceCallbackExt.h"
#include "host/audio/MidiDeviceCallbackExt.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

namespace sv
{
/** The host's audio engine: the audio and MIDI devices and the processor
    graph in which the collaboration-client plug-in is the only real node.

    Everything but the audio block and the MIDI hand-over runs on the message
    thread. The audio thread takes no lock of its own and never allocates: the
    graph is prepared and wired on the message thread before the audio thread
    may process it. */
class AudioManager final : public juce::AsyncUpdater
{
public:
    AudioManager();
    ~AudioManager() override;

    /** Opens the devices from the stored "audioSetup" and registers the
        callbacks; only the first call does anything. */
    void initialiseAudio();

    /** Rebuilds the graph's I/O nodes, puts a waiting newer build in place and
        posts "load_plugin_message_thread~" with the library to load. */
    void requestPluginLoad();

    /** Moves "tempSonvellaLib.vst3" over "SonvellaLib.vst3" when both exist. */
    void promoteTempLibrary();

    /** Remembers the library and loads it asynchronously on the message thread. */
    void loadPluginFromPath (const juce::String& path);

    /** Scans the library and starts creating the plug-in instance; posts
        "failed_to_load_sv" when the library holds no plug-in. */
    void handleAsyncUpdate() override;

    /** Says "disconnect" to the plug-in, renews the pipe, removes the audio
        callback, takes the plug-in's editor out of view and starts over with
        an empty graph; the editor and the old graph are deleted late (LateRelease). */
    void unloadPlugin();

    /** Stores the device state under "audioSetup". */
    void saveAudioSetup();

    /** Prepares the graph for the current device's rate and buffer size. */
    void prepareGraphForDevice();

    bool isRecording() const noexcept { return recordingInProgress; }
    void setRecording (bool recording) noexcept { recordingInProgress = recording; }

    /** The node of the loaded plug-in, or null. */
    juce::AudioProcessorGraph::Node::Ptr getPluginNode() const { return pluginNode; }

    /** True once a plug-in instance is in the graph. */
    bool isPluginLoaded() const noexcept { return pluginLoaded.load(); }

    /** True once the graph holding that instance may be processed. */
    bool isGraphPrepared() const noexcept { return graphPrepared.load(); }

    /** RMS of input channel 0 in the last block; -100 stands for silence. */
    float getInputLevelLeft() const noexcept { return inputLevelLeft.load (std::memory_order_relaxed); }
    float getInputLevelRight() const noexcept { return inputLevelRight.load (std::memory_order_relaxed); }

    double getDeviceSampleRate() const noexcept { return deviceSampleRate.load (std::memory_order_relaxed); }
    int getDeviceBlockSize() const noexcept { return deviceBlockSize.load (std::memory_order_relaxed); }

    /** The graph; replaced by an empty one at every unload. */
    juce::AudioProcessorGraph& getGraph() const noexcept { return *graph; }

    /** The library the last load was asked for. */
    const juce::String& getPluginPath() const noexcept { return pluginPath; }

    /** The audio callback registered with the device manager. */
    juce::AudioIODeviceCallback& getAudioCallback() noexcept { return audioCallback; }

    /** The MIDI input callback registered with the device manager. */
    juce::MidiInputCallback& getMidiCallback() noexcept { return midiCallback; }

    /** The audio and MIDI devices. */
    juce::AudioDeviceManager deviceManager;

    /** The plug-in's editor, created and shown by the main view; released
        here, before the plug-in itself. */
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    /** Cleared while the plug-in shows its login view: blocks are silenced
        before anything reads them. */
    std::atomic<bool> inputEnabled { true };

    /** Set by "swap_versions": the next load takes "tempSonvellaLib.vst3". */
    bool loadTempLibrary = false;

private:
    friend class AudioDeviceCallbackExt;
    friend class MidiDeviceCallbackExt;

    /** Sends the monitor-input report on the message thread, so that the
        audio thread neither walks the state store nor shares a pipe send. */
    struct MonitorReport final : public juce::AsyncUpdater
    {
        void handleAsyncUpdate() override;
    };

    void deviceAboutToStart (juce::AudioIODevice& device);
    void createGraphIONodes();
    void onPluginInstanceCreated (std::unique_ptr<juce::AudioPluginInstance> instance, int generation);
    void prepareGraph (int numInputs, int numOutputs, double sampleRate, int blockSize);
    void connectPlugin();

    std::atomic<double> deviceSampleRate { 0.0 };
    std::atomic<int> deviceBlockSize { 0 };
    std::atomic<bool> deviceStarted { false };
    juce::AudioIODevice* currentDevice = nullptr;
    int deviceInputs = 0, deviceOutputs = 0;

    AudioDeviceCallbackExt audioCallback;
    MidiDeviceCallbackExt midiCallback { *this };
    MonitorReport monitorReport;

    std::atomic<float> inputLevelLeft { -100.0f };
    std::atomic<float> inputLevelRight { -100.0f };
    std::atomic<bool>* monoInput = nullptr;

    juce::MidiBuffer midiBuffer;
    juce::MidiMessageCollector midiCollector;

    juce::AudioProcessorGraph::Node::Ptr pluginNode;
    std::atomic<bool> pluginLoaded { false };
    std::atomic<bool> graphPrepared { false };
    bool audioInitialised = false;
    bool recordingInProgress = false;
    juce::String pluginPath;

    // Counts loads and unloads, so that an instance that arrives for a load
    // overtaken by a later one is dropped instead of joining the new graph.
    int loadGeneration = 0;

    juce::AudioPluginFormatManager formatManager;
    std::unique_ptr<juce::AudioProcessorGraph> graph;
    juce::AudioProcessorGraph::Node::Ptr audioInNode, audioOutNode, midiInNode, midiOutNode;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioManager)
};
} // namespace sv
