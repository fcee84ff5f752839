#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>

namespace sv
{
/** The host's end of the pipe "svStandalone": it creates the pipe, and the
    collaboration-client plug-in opens it. Received commands are handled on the
    message thread; the host stays silent until the plug-in has spoken. */
class SvProcessConnection final : public juce::InterprocessConnection
{
public:
    SvProcessConnection();
    ~SvProcessConnection() override;

    /** Creates the pipe (no time-out; an existing pipe of that name is no error). */
    bool createHostPipe();

    /** Sends a text when the peer has spoken since the pipe was (re)created.
        Safe from the message thread and the audio thread at once. */
    void send (const juce::String& text);

    /** True once the peer has sent something, until "disconnect" or loss. */
    bool isPeerConnected() const noexcept { return peerConnected.load(); }

    void connectionMade() override;
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;

private:
    void handleAudioSettingsRequest (const juce::StringArray& fields);

    juce::MemoryBlock sendBuffer;
    std::atomic<bool> peerConnected { false };
    std::mutex sendLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SvProcessConnection)
};

/** Sends a text over the process-wide connection; nothing when it does not
    exist or the peer has not spoken. */
void sendPipeMessage (const juce::String& text);
} // namespace sv
