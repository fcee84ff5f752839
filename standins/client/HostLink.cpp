/*
 * Connects a PipeClient to the journal and the command poller. The client's callbacks journal the
 * opening, each received text and the loss of the pipe, and the greeting is sent once the pipe is
 * connected. The "host-send" command reuses send, which journals either the sent text or the
 * failure.
 */
#include "standins/client/HostLink.h"

#include "standins/client/CommandPoller.h"
#include "standins/client/Journal.h"

namespace sv::standin
{
HostLink::HostLink (Journal& j, CommandPoller& commands, const juce::String& pipeName, const juce::StringArray& greeting)
    : journal (j)
{
    // The greeting is captured by value, so it is still there when the connection opens later,
    // long after the constructor has returned.
    client.onConnected = [this, greeting]
    {
        journal.record ("state", '=', "host_pipe_open");

        for (const auto& text : greeting)
            send (text);
    };
    client.onText = [this] (const juce::String& text)
    {
        journal.record ("host", '<', text);

        if (onReceived != nullptr)
            onReceived (text);
    };
    client.onLost = [this] { journal.record ("state", '=', "host_pipe_lost"); };

    commands.addCommand ("host-send", [this] (const juce::String& text) { send (text); });

    client.connectWhenAvailable (pipeName);
}

HostLink::~HostLink()
{
    client.close();
}

void HostLink::send (const juce::String& text)
{
    // When the frame cannot be written, the text is journalled as a state line rather than as a
    // sent one.
    if (client.sendText (text))
        journal.record ("host", '>', text);
    else
        journal.record ("state", '=', "host_send_failed " + text);
}
} // namespace sv::standin
