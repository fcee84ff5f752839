#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace sv::test
{
/** A JACK client that feeds a host's two inputs with a constant per channel
    (0.25 and -0.5) and watches its two outputs. */
class JackSignalClient final
{
public:
    /** The constant fed into input channel c. */
    static constexpr float input[2] = { 0.25f, -0.5f };

    /** Opens the client on the named server and starts feeding. */
    explicit JackSignalClient (const juce::String& server);
    ~JackSignalClient();

    /** Connects to the ports of the JUCE client of this name prefix once
        they exist; false while they do not. */
    bool connectToHost (const juce::String& clientPattern = "^JUCEJack");

    /** True when the last period of both host outputs held exactly these values. */
    bool outputsWere (float left, float right) const;

    juce::String describe() const;

    bool isOpen() const noexcept { return client != nullptr; }

    JackSignalClient (const JackSignalClient&) = delete;
    JackSignalClient& operator= (const JackSignalClient&) = delete;

private:
    static int process (unsigned int frames, void* self);

    jack_client_t* client = nullptr;
    jack_port_t* feeds[2] {};
    jack_port_t* taps[2] {};
    std::atomic<float> lowest[2] { { 1.0f }, { 1.0f } }, highest[2] { { -1.0f }, { -1.0f } };
};
} // namespace sv::test
