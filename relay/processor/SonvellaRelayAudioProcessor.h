#pragma once

#include "relay/processor/RelayState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sv
{
class SvProcessConnection;
struct RelayMemoryBlock;

/** The relay on a DAW track: forwards the transport and the track's audio to
    the collaboration client over the pipe and the shared segment, and keeps
    the pipe alive with its connection threads once its editor has been built.

    Fields touched by several threads (audio, message, loop and connect
    threads) are atomics; none needs ordering beyond the whole-value write. */
class SonvellaRelayAudioProcessor final : public juce::AudioProcessor
{
public:
    SonvellaRelayAudioProcessor();
    ~SonvellaRelayAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The pipe connection, which owns the segment's mapping. */
    SvProcessConnection& getConnection() const noexcept { return *connection; }

    /** Writes one line to this processor's log file. */
    void log (const juce::String& text);

    /** The processor's log file. */
    juce::File getLogFile() const;

    RelayState getState() const noexcept { return state.load (std::memory_order_relaxed); }
    void setState (RelayState newState) noexcept { state.store (newState, std::memory_order_relaxed); }
    RelayState getSavedState() const noexcept { return savedState.load (std::memory_order_relaxed); }
    void setSavedState (RelayState newState) noexcept { savedState.store (newState, std::memory_order_relaxed); }

    bool isPlaySent() const noexcept { return playSent.load (std::memory_order_relaxed); }
    bool isListenSent() const noexcept { return listenSent.load (std::memory_order_relaxed); }
    bool isConnectDone() const noexcept { return connectDone.load (std::memory_order_relaxed); }
    bool isLoopStarted() const noexcept { return loopStarted; }
    bool hasLaunchedStandalone() const noexcept { return standaloneLaunched.load (std::memory_order_relaxed); }
    double getLastProcessMs() const noexcept { return lastProcessMs.load (std::memory_order_relaxed); }
    int getPreparedSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    int getPreparedBlockSize() const noexcept { return blockSize.load (std::memory_order_relaxed); }

    /** The install folder: the registry value, or the "Sonvella" folder of
        the user's application data when the value is empty. */
    static juce::String getInstallPath();

    /** The standalone host program inside the install folder. */
    static juce::String getStandalonePath();

private:
    void handleTransport (bool transportPlaying);
    void writeToSharedMemory (RelayMemoryBlock& block, const juce::AudioBuffer<float>& buffer) noexcept;

    // Connection threads (ConnectionThreads.cpp).
    void runConnectionLoop();
    void runConnectThread (SonvellaRelayAudioProcessor& processor);
    bool tryConnect();
    void launchStandalone();
    void startConnectThread();
    void noteRefusedPipe (const std::string& refusal);

    std::unique_ptr<SvProcessConnection> connection;
    std::atomic<RelayState> state { RelayState::Idle };
    std::atomic<RelayState> savedState { RelayState::Idle };
    std::atomic<bool> playSent { false };
    std::atomic<bool> listenSent { false };
    std::atomic<double> lastProcessMs { 0.0 };
    std::atomic<bool> standaloneLaunched { false };
    std::unique_ptr<juce::FileLogger> logger;
    std::atomic<int> failedConnectCycles { 0 };
    std::atomic<bool> stopThreads { false };
    std::thread connectThread;
    std::thread loopThread;
    std::atomic<int> sampleRate { 0 };
    std::atomic<int> blockSize { 0 };
    bool loopStarted = false;
    std::atomic<bool> connectStarted { false };
    std::atomic<bool> connectDone { false };
    // Connect threads only (two processors may try for the main one at once).
    std::mutex refusalLock;
    std::string lastPipeRefusal;
    juce::MemoryBlock stateBlock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonvellaRelayAudioProcessor)
};
} // namespace sv
