/*
 * Serves the relay pipe and watches the shared segment. The constructor registers three commands,
 * opens the segment and the pipe, and sets peerOnline once serving succeeds. A timer then journals
 * changes of three relay flags, hands newly written audio to dump, and switches between a fast and
 * a slow period. Pipe messages pass through PipeServer to received, which marks the relay as seen;
 * send refuses until that has happened.
 */
#include "standins/client/RelayLink.h"

#include "standins/client/CommandPoller.h"
#include "standins/client/Journal.h"
#include "toolkit/core/ChannelNames.h"

namespace sv::standin
{
namespace
{
// The order matches lastFlags and the loop in timerCallback; entries 0 and 1 also decide the poll
// period.
constexpr const char* relayFlagNames[] { "relayOnline", "relayStreaming", "recording" };
}

class RelayLink::PipeServer final : public juce::InterprocessConnection
{
public:
    explicit PipeServer (RelayLink& owner)
        : juce::InterprocessConnection (true), link (owner)
    {
    }

    ~PipeServer() override { disconnect(); }

    void connectionMade() override {}
    void connectionLost() override { link.journal.record ("relay", '=', "connection_lost"); }
    void messageReceived (const juce::MemoryBlock& message) override { link.received (message.toString()); }

private:
    RelayLink& link;
};

RelayLink::RelayLink (Journal& j, CommandPoller& commands, juce::File folder)
    : journal (j),
      dumpFolder (std::move (folder)),
      pipe (std::make_unique<PipeServer> (*this))
{
    commands.addCommand ("relay-send", [this] (const juce::String& text) { send (text); });
    commands.addCommand ("segment-set", [this] (const juce::String& arguments) { setField (arguments); });
    commands.addCommand ("relay-close", [this] (const juce::String&) { closePipe(); });

    const auto segmentName = ChannelNames::relaySegment();

    if (auto error = segment.open (segmentName); error.isNotEmpty())
        journal.record ("segment", '=', "error " + error);
    else
        journal.record ("segment", '=', "opened " + segmentName);

    // Passing false for mustNotExist lets it reuse a pipe of that name that already exists; the -1
    // is the same no-time-out value PipeClient passes to connectToPipe.
    if (pipe->createPipe (ChannelNames::relayPipe(), -1, false))
    {
        // peerOnline is set only while serving; if the segment failed to open, set returns false
        // and nothing changes.
        segment.set ("peerOnline", 1);
        journal.record ("relay", '=', "serving " + ChannelNames::relayPipe());
    }
    else
    {
        journal.record ("relay", '=', "serve_failed " + ChannelNames::relayPipe());
    }

    // Because lastFlags starts at -1 and flags read from an open segment are never negative, the
    // first tick journals all three flags.
    startTimer (fastPollMs);
}

RelayLink::~RelayLink()
{
    stopTimer();
    // This happens before close, which clears block; close then removes the segment only if
    // relayOnline is clear.
    segment.set ("peerOnline", 0);
    segment.close();
    pipe.reset();
}

void RelayLink::send (const juce::String& text)
{
    // Until a relay has opened the pipe, a write would wait for a reader for
    // ever; refuse instead.
    if (relaySeen && pipe->sendMessage (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())))
        journal.record ("relay", '>', text);
    else
        journal.record ("relay", '=', "send_failed " + text);
}

void RelayLink::closePipe()
{
    // Stops serving without going offline: the relay sees the pipe closed
    // while peerOnline stays set.
    pipe->disconnect();
    // Cleared so that send refuses again until the relay next writes to the pipe.
    relaySeen = false;
    journal.record ("relay", '=', "closed");
}

void RelayLink::setField (const juce::String& arguments)
{
    const auto field = arguments.upToFirstOccurrenceOf (" ", false, false);
    // For "readPosition 256", field is "readPosition" and value is "256".
    const auto value = arguments.fromFirstOccurrenceOf (" ", false, false).trim();

    // The isNotEmpty check is needed because containsOnly accepts an empty string. Digits only
    // means "-1" or "+1" are refused here, and segment.set enforces each field's range.
    if (value.isNotEmpty() && value.containsOnly ("0123456789") && segment.set (field, value.getIntValue()))
        journal.record ("segment", '=', "set " + field + " " + value);
    else
        journal.record ("segment", '=', "set_failed " + arguments);
}

void RelayLink::received (const juce::String& text)
{
    // Any message proves that a relay has the pipe open as a reader.
    relaySeen = true;
    journal.record ("relay", '<', text);
}

void RelayLink::timerCallback()
{
    // If the segment never opened, each tick returns here and the period stays fixed.
    if (! segment.isOpen())
        return;

    for (int i = 0; i < 3; ++i)
    {
        const auto value = segment.get (relayFlagNames[i]);

        if (value != lastFlags[i])
        {
            lastFlags[i] = value;
            journal.record ("segment", '=', juce::String (relayFlagNames[i]) + " " + juce::String (value));
        }
    }

    // count is the number of samples per channel; read advances readPosition after dump has used
    // them.
    const auto count = segment.read ([this] (const float* left, const float* right, int n) { dump (left, right, n); });

    if (count > 0)
        journal.record ("segment", '=', "read " + juce::String (count) + " samples");

    // While no relay is online nothing arrives: look now and then instead of
    // waking the process every few milliseconds.
    const auto relayActive = relaySeen || count > 0 || lastFlags[0] > 0 || lastFlags[1] > 0;
    const auto interval = relayActive ? fastPollMs : slowPollMs;

    // The timer is restarted only when the period changes, not rescheduled on every tick.
    if (getTimerInterval() != interval)
        startTimer (interval);
}

void RelayLink::dump (const float* left, const float* right, int count)
{
    if (dumpFolder == juce::File())
        return;

    // Each call reopens both files; FileOutputStream writes at the end of an existing file, so
    // successive reads accumulate, as little-endian floats from writeFloat.
    for (auto [name, samples] : { std::pair { leftDumpName, left }, std::pair { rightDumpName, right } })
    {
        juce::FileOutputStream out (dumpFolder.getChildFile (name));

        if (out.openedOk())
            for (int i = 0; i < count; ++i)
                out.writeFloat (samples[i]);
    }
}
} // namespace sv::standin
