/*
 * Drives a host through a JACK server. The constructor opens a client with two output ports that
 * feed the constants in input and two input ports that tap the host's outputs, then activates it.
 * Once connectToHost has wired those ports to the host's, the real-time callback process fills
 * each feed with its constant. It also records the lowest and highest sample of each tap per
 * period, which outputsWere compares and describe prints. The atomics let the test thread read
 * what the JACK thread writes.
 */
#include "tests/support/JackSignalClient.h"

#include <algorithm>
#include <jack/jack.h>

namespace sv::test
{
JackSignalClient::JackSignalClient (const juce::String& server)
{
    jack_status_t status {};
    client = jack_client_open ("svsignal", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                               server.toRawUTF8());

    // A server that does not answer leaves client null, which isOpen reports; then no ports are
    // registered and no callback is set.
    if (client == nullptr)
        return;

    for (int c = 0; c < 2; ++c)
    {
        feeds[c] = jack_port_register (client, ("feed_" + juce::String (c + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        taps[c] = jack_port_register (client, ("tap_" + juce::String (c + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }

    // The callback must be set before jack_activate. Because this is passed as self, the object
    // must outlive the client, which the destructor closes.
    jack_set_process_callback (client, &JackSignalClient::process, this);
    jack_activate (client);
}

JackSignalClient::~JackSignalClient()
{
    if (client != nullptr)
        jack_client_close (client);
}

bool JackSignalClient::connectToHost (const juce::String& clientPattern)
{
    auto ports = [&] (unsigned long flags)
    {
        juce::StringArray names;

        if (auto** found = jack_get_ports (client, clientPattern.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, flags))
        {
            for (int i = 0; found[i] != nullptr; ++i)
                names.add (found[i]);

            jack_free (found);
        }

        return names;
    };

    auto hostInputs = ports (JackPortIsInput), hostOutputs = ports (JackPortIsOutput);

    // Fewer than two ports in either direction means the host has not registered them yet, so the
    // caller tries again.
    if (hostInputs.size() < 2 || hostOutputs.size() < 2)
        return false;

    for (int c = 0; c < 2; ++c)
    {
        // Channel c pairs with the c-th port in the order jack_get_ports lists them.
        jack_connect (client, jack_port_name (feeds[c]), hostInputs[c].toRawUTF8());
        jack_connect (client, hostOutputs[c].toRawUTF8(), jack_port_name (taps[c]));
    }

    return true;
}

bool JackSignalClient::outputsWere (float left, float right) const
{
    // Equality is exact. Until a period has run, lowest starts at 1 and highest at -1, so no
    // single value can match both.
    return lowest[0] == left && highest[0] == left && lowest[1] == right && highest[1] == right;
}

juce::String JackSignalClient::describe() const
{
    return juce::String (lowest[0].load()) + ".." + juce::String (highest[0].load()) + " / "
         + juce::String (lowest[1].load()) + ".." + juce::String (highest[1].load());
}

int JackSignalClient::process (unsigned int frames, void* self)
{
    auto& me = *static_cast<JackSignalClient*> (self);

    for (int c = 0; c < 2; ++c)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (me.feeds[c], frames));
        // Every sample of a period holds the same value, so any change the host makes shows as a
        // spread between lowest and highest.
        std::fill (out, out + frames, input[c]);

        auto* in = static_cast<const float*> (jack_port_get_buffer (me.taps[c], frames));
        auto range = std::minmax_element (in, in + frames);
        // Each period overwrites the last, so only the most recent period is kept.
        me.lowest[c] = *range.first;
        me.highest[c] = *range.second;
    }

    return 0;
}
} // namespace sv::test
