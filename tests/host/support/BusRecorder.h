#pragma once

#include "tests/support/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace sv::test
{
/** Records every text that reaches it from the event bus, in order. It
    registers with the bus when made (the bus must exist by then) and leaves
    it when deleted. */
class BusRecorder final : public juce::ActionListener
{
public:
    BusRecorder();
    ~BusRecorder() override;

    void actionListenerCallback (const juce::String& message) override;

    juce::StringArray messages() const;
    int count (const juce::String& message) const;

    /** Forgets what has been recorded so far. */
    void clear();

    /** Runs the message loop until the text has been posted (again: counting
        from the given number of earlier posts). */
    bool waitFor (const juce::String& message, int alreadySeen = 0, int timeoutMs = ownWorkMs());

private:
    mutable std::mutex lock;
    juce::StringArray received;
};
} // namespace sv::test
