#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace sv::standin
{
/** A soak of the host for measurements: sends view, size and swap commands
    in an endless cycle, one every interval. Only made when
    $SONVELLA_STANDIN_COMMAND_LOOP_MS names the interval; the normal
    stand-in never loops. */
class CommandLoop final : private juce::Timer
{
public:
    /** send delivers one text to the host; leaveTempBuild puts the copy in
        place that "swap_versions" makes the host load. */
    CommandLoop (std::function<void (const juce::String&)> send, std::function<bool()> leaveTempBuild, int intervalMs);
    ~CommandLoop() override;

    /** The interval from $SONVELLA_STANDIN_COMMAND_LOOP_MS, 0 when unset or invalid. */
    static int intervalFromEnvironment();

    /** Sends the next command of the cycle. */
    void step();

private:
    void timerCallback() override { step(); }

    std::function<void (const juce::String&)> send;
    std::function<bool()> leaveTempBuild;
    int position = 0;
};
} // namespace sv::standin
