// The relay processor's connection loop and connect thread, which keep its
// pipe to the collaboration client alive, and the standalone host's launch.
#include "relay/processor/SonvellaRelayAudioProcessor.h"

#include "relay/connection/RelayMemoryBlock.h"
#include "relay/connection/SvProcessConnection.h"
#include "relay/processor/RelayInstances.h"
#include "relay/threads/Relaxed.h"
#include "relay/threads/RelayLogText.h"

#include "platform/OwnChannels.h"
#include "platform/Platform.h"
#include "toolkit/core/ChannelNames.h"

#include <chrono>

namespace sv
{
namespace
{
constexpr int attemptsPerCycle = 200;

juce::String threadNumber()
{
    return juce::String ((juce::uint64) (juce::pointer_sized_uint) juce::Thread::getCurrentThreadId());
}

void sleepMs (int milliseconds)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
}
} // namespace

void SonvellaRelayAudioProcessor::runConnectionLoop()
{
    log (RelayLogText::loopStarted + threadNumber());

    do
    {
        auto* block = connection->sharedBlock();
        const bool peerOnline = block != nullptr && block->peerOnline.load (relaxed) != 0;

        if (! connection->isConnected())
        {
            if (block != nullptr && ! peerOnline && ! standaloneLaunched.load (relaxed))
                launchStandalone();

            // A connect thread that has ended while the pipe is down again (made
            // and lost within one pass) is reaped, so that a new one can start.
            if (connectStarted.load() && connectDone.load())
            {
                connectThread.join();
                connectStarted.store (false);
            }

            if (! connectStarted.load())
                startConnectThread();
        }

        if (connection->isConnected() && connectStarted.load())
        {
            connectThread.join();
            connectStarted.store (false);
        }

        if (connection->isConnected() && block != nullptr && block->peerOnline.load (relaxed) == 0)
        {
            log (RelayLogText::manualDisconnect);
            connection->dropPipe();
        }
        else if (connection->isConnected() && platform::pipeServerGone (ChannelNames::relayPipe().toStdString()))
        {
            connection->dropPipe();
        }

        sleepMs (100);
    }
    while (! stopThreads.load());
}

void SonvellaRelayAudioProcessor::startConnectThread()
{
    auto* target = RelayInstances::mainProcessor();

    if (target == nullptr)
        target = this;

    // Cleared here as well as in the thread, so that the loop never takes the
    // previous thread's "done" for the new one's.
    connectDone.store (false);
    connectStarted.store (true);
    connectThread = std::thread ([this, target] { runConnectThread (*target); });
}

void SonvellaRelayAudioProcessor::runConnectThread (SonvellaRelayAudioProcessor& processor)
{
    processor.log (RelayLogText::connectThreadStarting);

    auto* block = processor.connection->sharedBlock();
    const bool listen = block != nullptr && block->listenRequested.load (relaxed) != 0;
    processor.setState (listen ? RelayState::Streaming : RelayState::Idle);

    if (block != nullptr)
    {
        block->readPosition.store (0, relaxed);
        block->writePosition.store (0, relaxed);
    }

    processor.listenSent.store (false, relaxed);
    processor.connectDone.store (false);

    if (! processor.stopThreads.load())
    {
        while (! processor.tryConnect())
        {
            sleepMs (350);

            if (processor.stopThreads.load())
            {
                processor.log (RelayLogText::connectInterrupted);
                break;
            }
        }
    }

    processor.log (RelayLogText::connectThreadEnding);
    processor.connectDone.store (true);
}

bool SonvellaRelayAudioProcessor::tryConnect()
{
    log (RelayLogText::connectThreadRunning + threadNumber());

    auto* block = connection->sharedBlock();

    if (connection->isConnected() || block == nullptr || block->peerOnline.load (relaxed) == 0)
        return connection->isConnected();

    log (RelayLogText::tryingToConnect);

    for (int attempt = 0; attempt < attemptsPerCycle && ! stopThreads.load(); ++attempt)
    {
        // Only a pipe of this user: anyone can make the FIFOs in /tmp first.
        // The check holds the pipe until the first message has opened both
        // of its ends.
        auto check = platform::checkOwnPipe (ChannelNames::relayPipe().toStdString());
        noteRefusedPipe (check.refusal);

        // A server that ended leaves its FIFOs behind on Linux; opening them
        // would "connect" to nobody and block the first send.
        if (check.pipe != nullptr && ! platform::pipeServerGone (check.pipe->connectName())
            && connection->connectToPipe (juce::String (check.pipe->connectName()), -1))
        {
            standaloneLaunched.store (true, relaxed);
            connection->sendText ("relay_connected~1~" + juce::String (sampleRate.load (relaxed))
                                  + "~" + juce::String (blockSize.load (relaxed)));
            log (RelayLogText::connected);
            return true;
        }

        log (RelayLogText::attemptTimedOut);
        sleepMs (200);
    }

    const int failed = ++failedConnectCycles;
    log (RelayLogText::cycleFailed + juce::String (3 - failed) + RelayLogText::cycleFailedSuffix);
    return false;
}

void SonvellaRelayAudioProcessor::noteRefusedPipe (const std::string& refusal)
{
    // Once per refused pipe, not once per attempt (five a second).
    const std::lock_guard<std::mutex> guard (refusalLock);

    if (! refusal.empty() && refusal != lastPipeRefusal)
        log (RelayLogText::pipeRefused + juce::String (refusal));

    lastPipeRefusal = refusal;
}

void SonvellaRelayAudioProcessor::launchStandalone()
{
    const auto path = getStandalonePath();
    auto* block = connection->sharedBlock();

    if (block != nullptr && block->peerOnline.load (relaxed) != 0)
        return;

    if (path.isNotEmpty() && ! standaloneLaunched.load (relaxed))
    {
        log (RelayLogText::standalonePath + path);
        standaloneLaunched.store (true, relaxed);
        platform::openWithShell (path.toStdString());
    }
}

juce::String SonvellaRelayAudioProcessor::getInstallPath()
{
    auto value = juce::String (platform::readRegistryValue (platform::installPathKey));

    if (value.isNotEmpty())
        return value;

    return juce::File (juce::String (platform::userAppDataFolder())).getChildFile ("Sonvella").getFullPathName();
}

juce::String SonvellaRelayAudioProcessor::getStandalonePath()
{
    // Joined with "/" whatever separators the registry value uses.
    return getInstallPath() + "/" + juce::String (platform::hostProgramFileName());
}
} // namespace sv
