#pragma once

#include "standins/client/PipeClient.h"

namespace sv::standin
{
class CommandPoller;
class Journal;

/** The collaboration client's side of the host pipe: opens it as soon as the
    host has created it, says "connected", journals what passes ("host < ..."
    and "host > ...") and sends what the command "host-send <text>" asks. */
class HostLink final
{
public:
    /** Registers "host-send" with the poller and starts connecting; the
        greeting texts are sent as soon as the pipe is open. */
    HostLink (Journal& journal, CommandPoller& commands, const juce::String& pipeName,
              const juce::StringArray& greeting = { "connected" });
    ~HostLink();

    /** Sends one text and journals it. */
    void send (const juce::String& text);

    bool isConnected() const { return client.isConnected(); }

    /** Called with each text from the host, after it is journalled. */
    std::function<void (const juce::String&)> onReceived;

private:
    Journal& journal;
    PipeClient client;
};
} // namespace sv::standin
