#include "host/pipe/SvProcessConnection.h"

#include "host/audio/AudioManager.h"
#include "host/pipe/DeepLink.h"
#include "toolkit/core/ChannelNames.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"
#include "toolkit/core/TextCommand.h"

namespace sv
{
void sendPipeMessage (const juce::String& text)
{
    if (auto* connection = ProcessWide<SvProcessConnection>::get())
        connection->send (text);
}

SvProcessConnection::SvProcessConnection()
    : juce::InterprocessConnection (true, 0xf2b49e2c)
{
}

SvProcessConnection::~SvProcessConnection()
{
    disconnect (-1, Notify::no);
}

bool SvProcessConnection::createHostPipe()
{
    return createPipe (ChannelNames::hostPipe(), -1, false);
}

void SvProcessConnection::send (const juce::String& text)
{
    if (! peerConnected.load())
        return;

    // The audio thread sends once while the message thread may be sending:
    // the lock keeps the two frames from interleaving on the wire.
    std::lock_guard<std::mutex> lock (sendLock);
    sendBuffer.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
    sendMessage (sendBuffer);
}

void SvProcessConnection::connectionMade()
{
}

void SvProcessConnection::connectionLost()
{
    peerConnected = false;
}

void SvProcessConnection::messageReceived (const juce::MemoryBlock& message)
{
    peerConnected = true;

    auto text = juce::String::fromUTF8 (static_cast<const char*> (message.getData()), (int) message.getSize());

    using TextCommand::matches;

    if (matches (text, "open_audio_settings") || matches (text, "record_start") || matches (text, "record_end")
        || matches (text, "swap_versions"))
    {
        EventBus::send (text);
        return;
    }

    if (matches (text, "disconnect"))
    {
        peerConnected = false;
        disconnect (-1, Notify::yes);
        return;
    }

    if (matches (text, "quit_application"))
    {
        juce::JUCEApplicationBase::quit();
        return;
    }

    if (matches (text, "connected"))
    {
        sendLoginCommand (false);
        return;
    }

    if (! text.containsChar ('~'))
        return;

    auto fields = TextCommand::split (text);
    auto word = TextCommand::field (fields, 0);

    for (auto* forwarded : { "open_view", "set_window_title", "set_always_on_top", "display_warning_message", "mix_panel_visible" })
    {
        if (matches (word, forwarded))
        {
            EventBus::send (text);
            return;
        }
    }

    if (matches (word, "update_audio_settings_daw"))
        handleAudioSettingsRequest (fields);
}

void SvProcessConnection::handleAudioSettingsRequest (const juce::StringArray& fields)
{
    auto* audio = ProcessWide<AudioManager>::get();

    if (audio == nullptr)
        return;

    auto& deviceManager = audio->deviceManager;
    auto* device = deviceManager.getCurrentAudioDevice();

    // Without an open device there are no offered rates or sizes to choose from.
    if (device == nullptr)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    auto rate = TextCommand::toInt (TextCommand::field (fields, 1));
    auto buffer = TextCommand::toInt (TextCommand::field (fields, 2));

    bool rateSet = false, bufferSet = false;
    const bool rateDiffers = setup.sampleRate != (double) rate;
    const bool bufferDiffers = setup.bufferSize != buffer;

    if (rateDiffers && device->getAvailableSampleRates().contains ((double) rate))
    {
        setup.sampleRate = rate;
        rateSet = true;
    }

    if (bufferDiffers && device->getAvailableBufferSizes().contains (buffer))
    {
        setup.bufferSize = buffer;
        bufferSet = true;
    }

    if (! rateDiffers && ! bufferDiffers)
        return;

    deviceManager.setAudioDeviceSetup (setup, false);

    send (TextCommand::make ("update_audio_settings_confirmation",
                             { rateSet && bufferSet ? "1" : "0",
                               juce::String ((int) setup.sampleRate),
                               juce::String (setup.bufferSize) }));

    StateStore::setNumber ("display_audio_warning", 1);
    StateStore::setNumber ("daw_sample_rate", rate);
    StateStore::setNumber ("daw_buffer_size", buffer);
    EventBus::send ("update_audio_settings_confirmation");
}
} // namespace sv
