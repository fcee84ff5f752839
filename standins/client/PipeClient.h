#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace sv::standin
{
/** A client end of a framed named pipe that the other side creates. It keeps
    trying to open the pipe until a server is there, then reports what
    arrives on the message thread. */
class PipeClient final : public juce::InterprocessConnection,
                         private juce::Timer
{
public:
    PipeClient();
    ~PipeClient() override;

    /** Called on the message thread once the pipe is open. */
    std::function<void()> onConnected;
    /** Called on the message thread for each received text. */
    std::function<void (const juce::String&)> onText;
    /** Called on the message thread when the server went away. */
    std::function<void()> onLost;

    /** Starts trying to open the pipe every 50 ms, the first time after 50 ms. */
    void connectWhenAvailable (const juce::String& pipeName);

    /** Stops trying and closes the pipe. */
    void close();

    /** Sends one text as one frame; false when it could not be written. */
    bool sendText (const juce::String& text);

    /** True when a server holds the pipe open for reading, so a send will not
        find FIFOs that a dead server left behind. */
    static bool serverIsListening (const juce::String& pipeName);

private:
    void timerCallback() override;
    void connectionMade() override {}
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;

    juce::String pipeName;
};
} // namespace sv::standin
