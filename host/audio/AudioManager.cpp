#include "host/audio/AudioManager.h"

#include "host/pipe/SvProcessConnection.h"
#include "toolkit/core/ProcessWide.h"

namespace sv
{
AudioManager::AudioManager() = default;

AudioManager::~AudioManager()
{
    cancelPendingUpdate();
}

void AudioManager::unloadPlugin()
{
    sendPipeMessage ("disconnect");

    if (auto* connection = ProcessWide<SvProcessConnection>::get())
    {
        connection->disconnect (-1, juce::InterprocessConnection::Notify::yes);
        connection->createHostPipe();
    }
}

void AudioManager::handleAsyncUpdate()
{
}
} // namespace sv
