/*
 * Collects every event-bus message in posting order, in a list that a mutex guards. The callback
 * appends under the lock, and readers copy or count under the same lock, so a test can read while
 * messages keep arriving. A recorder joins the bus when built and leaves it when destroyed.
 */
#include "tests/host/support/BusRecorder.h"

#include "tests/support/TestEnvironment.h"
#include "toolkit/core/EventBus.h"

namespace sv::test
{
BusRecorder::BusRecorder()
{
    EventBus::addListener (this);
}

BusRecorder::~BusRecorder()
{
    EventBus::removeListener (this);
}

void BusRecorder::actionListenerCallback (const juce::String& message)
{
    std::lock_guard<std::mutex> guard (lock);
    received.add (message);
}

juce::StringArray BusRecorder::messages() const
{
    std::lock_guard<std::mutex> guard (lock);
    // Returns a copy, so the caller can go through it without holding the lock.
    return received;
}

int BusRecorder::count (const juce::String& message) const
{
    std::lock_guard<std::mutex> guard (lock);
    int n = 0;

    for (auto& m : received)
        n += m == message ? 1 : 0;

    return n;
}

void BusRecorder::clear()
{
    std::lock_guard<std::mutex> guard (lock);
    received.clear();
}

bool BusRecorder::waitFor (const juce::String& message, int alreadySeen, int timeoutMs)
{
    // Counts each time, so an alreadySeen of 1 keeps the loop running until a second occurrence of
    // the message has been recorded.
    return runUntil ([&] { return count (message) > alreadySeen; }, timeoutMs);
}
} // namespace sv::test
