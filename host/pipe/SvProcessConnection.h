#pragma once

#include "platform/PipeFrameWriter.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace sv
{
/** The host's end of the pipe "svStandalone": it creates the pipe, and the
    collaboration-client plug-in opens it. Received commands are handled on the
    message thread; the host stays silent until the plug-in has spoken. */
class SvProcessConnection final : public juce::InterprocessConnection,
                                  private juce::AsyncUpdater
{
public:
    SvProcessConnection();
    ~SvProcessConnection() override;

    /** Creates the pipe afresh (no time-out; an existing pipe of that name is
        no error). The host is silent on it until the peer speaks. */
    bool createHostPipe();

    /** Sends a text when the peer has spoken since the pipe was (re)created.
        Safe from the message thread and the audio thread at once. */
    void send (const juce::String& text);

    /** True once the peer has sent something, until "disconnect" or loss. */
    bool isPeerConnected() const noexcept { return peerConnected.load(); }

    /** How long one send may wait for a peer that has stopped reading; the
        frame is then dropped (the peer stays connected). A JUCE peer drains
        the pipe on its own thread, so a pipe that stays full this long
        belongs to a stalled peer; half a second rides out a scheduling
        hiccup yet freezes the window only briefly. */
    static constexpr int sendTimeoutMs = 500;

    void connectionMade() override;
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;

private:
    void handleAudioSettingsRequest (const juce::StringArray& fields);
    void giveUpPeer();
    void handleAsyncUpdate() override;

    juce::MemoryBlock sendBuffer;
    std::atomic<bool> peerConnected { false };
    std::mutex sendLock;
    platform::PipeFrameWriter writer { *this };
    juce::String pipeName;
    // Set once the message loop has passed every delivery of the previous pipe.
    std::shared_ptr<std::atomic<bool>> acceptingDeliveries = std::make_shared<std::atomic<bool>> (false);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SvProcessConnection)
};

/** Sends a text over the process-wide connection; nothing when it does not
    exist or the peer has not spoken. */
void sendPipeMessage (const juce::String& text);
} // namespace sv
