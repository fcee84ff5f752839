#include "standins/client/PipeClient.h"

#include <fcntl.h>
#include <unistd.h>

namespace sv::standin
{
PipeClient::PipeClient() : juce::InterprocessConnection (true, 0xf2b49e2c) {}

PipeClient::~PipeClient()
{
    close();
}

void PipeClient::connectWhenAvailable (const juce::String& name)
{
    pipeName = name;
    timerCallback();

    if (! isConnected())
        startTimer (50);
}

void PipeClient::close()
{
    stopTimer();
    disconnect (-1, Notify::no);
}

bool PipeClient::sendText (const juce::String& text)
{
    juce::MemoryBlock block (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return sendMessage (block);
}

juce::String PipeClient::pathOf (const juce::String& name)
{
    return juce::File::isAbsolutePath (name) ? name : "/tmp/" + juce::File::createLegalFileName (name);
}

bool PipeClient::serverIsListening (const juce::String& name)
{
    // Opening a FIFO for writing without blocking succeeds only while a reader has it open.
    auto fd = ::open ((pathOf (name) + "_in").toRawUTF8(), O_WRONLY | O_NONBLOCK);

    if (fd < 0)
        return false;

    ::close (fd);
    return true;
}

void PipeClient::timerCallback()
{
    if (pipeName.isEmpty() || ! serverIsListening (pipeName))
        return;

    // No time-out: the server may stay silent for as long as it likes.
    if (connectToPipe (pipeName, -1))
    {
        stopTimer();

        if (onConnected != nullptr)
            onConnected();
    }
}

void PipeClient::connectionLost()
{
    if (onLost != nullptr)
        onLost();
}

void PipeClient::messageReceived (const juce::MemoryBlock& message)
{
    if (onText != nullptr)
        onText (juce::String::fromUTF8 (static_cast<const char*> (message.getData()), (int) message.getSize()));
}
} // namespace sv::standin
