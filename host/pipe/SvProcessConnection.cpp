#include "host/pipe/SvProcessConnection.h"

#include "host/audio/AudioManager.h"
#include "host/pipe/DeepLink.h"
#include "toolkit/core/ChannelNames.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"
#include "toolkit/core/TextCommand.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace sv
{
void sendPipeMessage (const juce::String& text)
{
    if (auto* connection = ProcessWide<SvProcessConnection>::get())
        connection->send (text);
}

namespace
{
constexpr juce::uint32 magicNumber = 0xf2b49e2c;

// Only well-formed UTF-8 without NUL bytes is a command text: a NUL would cut
// the text short and could make garbage match a word.
bool isCommandText (const juce::MemoryBlock& message)
{
    auto* bytes = static_cast<const char*> (message.getData());
    auto size = message.getSize();

    return std::memchr (bytes, 0, size) == nullptr
           && juce::CharPointer_UTF8::isValidString (bytes, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
}

juce::String wordOf (const juce::String& text)
{
    return text.upToFirstOccurrenceOf ("~", false, false);
}
} // namespace

SvProcessConnection::SvProcessConnection()
    : juce::InterprocessConnection (true, magicNumber)
{
}

SvProcessConnection::~SvProcessConnection()
{
    cancelPendingUpdate();
    disconnect (-1, Notify::no);
}

bool SvProcessConnection::createHostPipe()
{
    {
        std::lock_guard<std::mutex> lock (sendLock);
        peerConnected = false;
        writer.close();
        pipeName = ChannelNames::hostPipe();
    }

    // JUCE's createPipe closes the pipe it holds only after the names have
    // been checked, and that close removes the checked FIFOs: closed first,
    // the FIFOs that JUCE then opens are the ones made for this user.
    disconnect();

    // A give-up posted for the previous pipe must not close this one, and JUCE
    // may still deliver what the previous pipe read (even a frame cut short
    // by the close, padded with zeros). Its reader has stopped by now, so
    // all of that was posted before the marker, which lets through only what
    // comes after it.
    cancelPendingUpdate();
    acceptingDeliveries = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([marker = acceptingDeliveries] { *marker = true; });

    // A pipe that other accounts can open could be read or written by them.
    if (! platform::PipeFrameWriter::createForOwnerOnly (pipeName, [this] { return createPipe (pipeName, -1, false); }))
    {
        disconnect (-1, Notify::no);
        return false;
    }

    return true;
}

void SvProcessConnection::send (const juce::String& text)
{
    if (! peerConnected.load())
        return;

    // The audio thread sends once while the message thread may be sending:
    // the lock keeps the two frames from interleaving on the wire.
    std::lock_guard<std::mutex> lock (sendLock);

    // JUCE's reader ends without a word on a frame with a wrong magic number;
    // a peer that is no longer heard is given up rather than talked at.
    if (! peerConnected.load() || ! isConnected())
    {
        if (peerConnected.load())
            giveUpPeer();
        return;
    }

    sendBuffer.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());

    switch (writer.write (pipeName, magicNumber, sendBuffer, sendTimeoutMs))
    {
        case platform::PipeFrameWriter::Result::written:
            break;

        case platform::PipeFrameWriter::Result::noReader:
            giveUpPeer();
            break;

        // A peer that is still there but slow loses this one frame, not the
        // connection: what it says later (record_end, quit_application) must
        // still be heard. Only the word is logged; the fields may be private.
        case platform::PipeFrameWriter::Result::timedOut:
            std::fprintf (stderr, "Sonvella: the plug-in took nothing for %d ms; \"%s\" was dropped\n",
                          sendTimeoutMs, wordOf (text).toRawUTF8());
            break;

        case platform::PipeFrameWriter::Result::deferred:
            std::fprintf (stderr, "Sonvella: \"%s\" did not go out whole in %d ms; its rest goes ahead of the next message\n",
                          wordOf (text).toRawUTF8(), sendTimeoutMs);
            break;
    }
}

void SvProcessConnection::giveUpPeer()
{
    // Called under sendLock, possibly on the audio thread: the pipe itself is
    // closed later, on the message thread.
    peerConnected = false;
    writer.close();
    triggerAsyncUpdate();
}

void SvProcessConnection::handleAsyncUpdate()
{
    disconnect (-1, Notify::yes);
}

void SvProcessConnection::connectionMade()
{
}

void SvProcessConnection::connectionLost()
{
    if (! acceptingDeliveries->load())
        return;

    std::lock_guard<std::mutex> lock (sendLock);
    peerConnected = false;
    writer.close();
}

void SvProcessConnection::messageReceived (const juce::MemoryBlock& message)
{
    if (! acceptingDeliveries->load())
        return;

    peerConnected = true;

    if (! isCommandText (message))
        return;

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
        {
            std::lock_guard<std::mutex> lock (sendLock);
            peerConnected = false;
            writer.close();
        }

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
