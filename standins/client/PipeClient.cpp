#include "standins/client/PipeClient.h"

#include "platform/PipeServerCheck.h"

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

    // Not at once: a host that scans the plug-in makes and drops an instance
    // straight away, and that one must not speak for the instance it loads.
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

bool PipeClient::serverIsListening (const juce::String& name)
{
    // The name as JUCE's pipe uses it.
    auto placed = juce::File::isAbsolutePath (name) ? name : juce::File::createLegalFileName (name);
    return platform::pipeServerListening (placed.toStdString());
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
