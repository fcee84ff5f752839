#pragma once

#include <juce_events/juce_events.h>

namespace sv
{
/** Debug hook: when $SONVELLA_BUS_LOG names a file, every text delivered on
    the host's event bus is appended to it as one line, so that tests of the
    built program can follow the start-up steps. Nothing otherwise. */
class BusLog final : public juce::ActionListener
{
public:
    explicit BusLog (juce::File file);

    /** Registers a log with the bus when the variable is set. */
    static void startFromEnvironment();

    /** Leaves the bus and deletes the log, if any. */
    static void stop();

    void actionListenerCallback (const juce::String& message) override;

private:
    juce::File file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusLog)
};
} // namespace sv
