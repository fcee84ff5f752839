#include "relay/processor/SonvellaRelayAudioProcessor.h"

#include "relay/connection/RelayMemoryBlock.h"
#include "relay/connection/SvProcessConnection.h"
#include "relay/editor/MultiPluginEditor.h"
#include "relay/editor/RelayInterface.h"
#include "relay/editor/SonvellaRelayAudioProcessorEditor.h"
#include "relay/processor/RelayInstances.h"
#include "relay/threads/Relaxed.h"
#include "relay/threads/RelayLogText.h"

#include "platform/Platform.h"
#include "toolkit/config/SettingsStore.h"

#include <cstdio>
#include <limits>

namespace sv
{
namespace
{
juce::File newLogFile()
{
    // The date-stamped naming of juce::FileLogger, under the platform's
    // application-data folder.
    return juce::File (juce::String (platform::userAppDataFolder()))
        .getChildFile ("SonvellaRelay/logs")
        .getChildFile ("sonvella-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H-%M-%S"))
        .withFileExtension (".txt")
        .getNonexistentSibling();
}

// The position a peer left in the segment, kept inside the arrays whatever it holds.
int validPosition (std::int32_t position) noexcept
{
    return position >= 0 && position <= RelayMemoryBlock::capacity ? (int) position : 0;
}
} // namespace

// JUCE's default buses (stereo "Input" and "Output"), but active by default:
// a host that honours the default-active flag would otherwise give the relay
// no channels to forward.
SonvellaRelayAudioProcessor::SonvellaRelayAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    RelayInstances::add (*this);

    logger = std::make_unique<juce::FileLogger> (newLogFile(), RelayLogText::welcome, 0);
    juce::Logger::setCurrentLogger (logger.get());

    connection = std::make_unique<SvProcessConnection>();
    connection->setOwner (this);
    removeTempSettings();

    stateBlock.setSize (100, true);
}

SonvellaRelayAudioProcessor::~SonvellaRelayAudioProcessor()
{
    if (RelayInstances::remove (*this) == 0)
        releaseRelayInterface();

    if (auto* block = connection->sharedBlock())
    {
        block->relayOnline.store (0, relaxed);
        setState (RelayState::Idle);
        block->writePosition.store (0, relaxed);
        block->recording.store (0, relaxed);
        connection->sendText ("relay_connected~0");
        log (RelayLogText::shuttingDown);
    }

    // The loop is joined first: until it has seen the flag it may still start
    // a connect thread.
    stopThreads.store (true);

    if (loopStarted)
    {
        loopThread.join();
        loopStarted = false;
    }

    if (connectStarted.load())
    {
        connectThread.join();
        connectStarted.store (false);
    }

    juce::Logger::setCurrentLogger (nullptr);
    logger.reset();
    connection.reset();
}

const juce::String SonvellaRelayAudioProcessor::getName() const { return "Sonvella"; }

void SonvellaRelayAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate.store ((int) newSampleRate, relaxed);
    blockSize.store (maximumExpectedSamplesPerBlock, relaxed);
}

void SonvellaRelayAudioProcessor::releaseResources() {}

void SonvellaRelayAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    lastProcessMs.store (juce::Time::getMillisecondCounterHiRes(), relaxed);

    if (isNonRealtime() || ! connectDone.load (relaxed))
        return;

    auto* playHead = getPlayHead();

    if (playHead == nullptr)
        return;

    // A play head that gives no position reads as a stopped transport.
    bool transportPlaying = false;

    if (auto position = playHead->getPosition())
        transportPlaying = position->getIsPlaying();

    handleTransport (transportPlaying);

    auto* block = connection->sharedBlock();
    auto current = getState();

    if (block != nullptr && (current == RelayState::Streaming || current == RelayState::Recording))
    {
        writeToSharedMemory (*block, buffer);
        buffer.applyGain (0.0f);
    }
    else if (block != nullptr && current == RelayState::Idle)
    {
        block->relayStreaming.store (0, relaxed);
    }
}

void SonvellaRelayAudioProcessor::handleTransport (bool transportPlaying)
{
    auto* block = connection->sharedBlock();

    if (block == nullptr)
        return;

    const bool listen = block->listenRequested.load (relaxed) != 0;
    const bool online = block->peerOnline.load (relaxed) != 0;
    const bool play = playSent.load (relaxed);
    const bool listening = listenSent.load (relaxed);
    const auto afterStop = listen ? RelayState::Streaming : RelayState::Idle;

    const char* command = nullptr;
    RelayState newState = RelayState::Idle;
    std::atomic<bool>* flag = nullptr;
    bool flagValue = false;

    if (listen && online && ! play && transportPlaying)
    {
        command = "play", newState = RelayState::Streaming, flag = &playSent, flagValue = true;
    }
    else if (listen && online && play && ! transportPlaying)
    {
        command = "stop", newState = afterStop, flag = &playSent, flagValue = false;
    }
    else if (online && listen && ! listening && ! transportPlaying && ! play)
    {
        command = "start_listen", newState = RelayState::Streaming, flag = &listenSent, flagValue = true;
    }
    else if (online && ! listen && listening && ! transportPlaying && ! play)
    {
        command = "stop_listen", newState = afterStop, flag = &listenSent, flagValue = false;
    }
    else
    {
        return;
    }

    setState (newState);
    block->readPosition.store (0, relaxed);
    block->writePosition.store (0, relaxed);
    flag->store (flagValue, relaxed);

    // The only allocations and blocking calls of the audio path: a command fired.
    char text[64];
    std::snprintf (text, sizeof (text), "%s~%f", command, juce::Time::getMillisecondCounterHiRes());

    if (connection->sendText (text))
        log (RelayLogText::sendingCommand + juce::String (text));
    else
        log (RelayLogText::failSendingCommand + juce::String (text));
}

void SonvellaRelayAudioProcessor::writeToSharedMemory (RelayMemoryBlock& block, const juce::AudioBuffer<float>& buffer) noexcept
{
    constexpr int capacity = RelayMemoryBlock::capacity;

    block.relayStreaming.store (1, relaxed);

    // A block longer than the segment keeps its most recent samples; a mono
    // block goes to both channels; a block without channels writes silence.
    const int total = buffer.getNumSamples();
    const int n = juce::jmin (total, capacity);
    const int skip = total - n;
    const int channels = buffer.getNumChannels();

    int w = validPosition (block.writePosition.load (relaxed));

    if (w + n > capacity)
        w = 0;

    auto copyChannel = [&] (float* destination, int channel)
    {
        if (channels == 0)
            std::fill (destination + w, destination + w + n, 0.0f);
        else
            std::copy_n (buffer.getReadPointer (juce::jmin (channel, channels - 1)) + skip, n, destination + w);
    };

    copyChannel (block.left, 0);
    copyChannel (block.right, 1);

    // Release: a reader that sees the new position also sees the samples.
    block.writePosition.store (w + n, std::memory_order_release);
}

// The DAW must never stop processing the relay. JUCE's VST3 wrapper turns only
// an infinite length into the format's infinite tail: a finite one, however
// large, is multiplied by the sample rate and overflows into "no tail".
double SonvellaRelayAudioProcessor::getTailLengthSeconds() const { return std::numeric_limits<double>::infinity(); }
bool SonvellaRelayAudioProcessor::acceptsMidi() const { return true; }
bool SonvellaRelayAudioProcessor::producesMidi() const { return false; }
bool SonvellaRelayAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* SonvellaRelayAudioProcessor::createEditor()
{
    // Read at every call: while two relays live in the process, both show the notice.
    if (RelayInstances::count() > 1)
        return new MultiPluginEditor (*this);

    log (RelayLogText::creatingEditor);
    auto* editor = new SonvellaRelayAudioProcessorEditor (*this);

    if (! loopStarted)
    {
        log (RelayLogText::launchingLoop);
        RelayInstances::setMainProcessor (this);
        loopThread = std::thread ([this] { runConnectionLoop(); });
        loopStarted = true;
    }

    return editor;
}

bool SonvellaRelayAudioProcessor::hasEditor() const { return true; }
int SonvellaRelayAudioProcessor::getNumPrograms() { return 1; }
int SonvellaRelayAudioProcessor::getCurrentProgram() { return 0; }
void SonvellaRelayAudioProcessor::setCurrentProgram (int) {}
const juce::String SonvellaRelayAudioProcessor::getProgramName (int) { return {}; }
void SonvellaRelayAudioProcessor::changeProgramName (int, const juce::String&) {}

void SonvellaRelayAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    destination = stateBlock;
}

void SonvellaRelayAudioProcessor::setStateInformation (const void*, int) {}

void SonvellaRelayAudioProcessor::log (const juce::String& text)
{
    if (logger != nullptr)
        logger->logMessage (text);
}

juce::File SonvellaRelayAudioProcessor::getLogFile() const
{
    return logger != nullptr ? logger->getLogFile() : juce::File();
}
} // namespace sv

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new sv::SonvellaRelayAudioProcessor();
}
