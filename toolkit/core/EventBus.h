#pragma once

#include <juce_events/juce_events.h>

namespace sv
{
/** Process-wide broadcaster of short text messages. Every registered listener
    receives each posted text later, on the message thread. */
class EventBus final
{
public:
    /** Creates the process-wide bus; does nothing when it exists. */
    static void create();

    /** Deletes the bus; later sends are dropped. */
    static void destroy();

    /** True between create() and destroy(). */
    static bool exists();

    /** Posts a text to every listener. Empty texts are not posted. Any thread. */
    static void send (const juce::String& text);

    /** Registers or removes a listener (message thread). */
    static void addListener (juce::ActionListener* listener);
    static void removeListener (juce::ActionListener* listener);

    /** Removes every listener, so nothing posted reaches them any more. */
    static void removeAllListeners();

    /** Debug aid: a function that sees every text as it is posted, on the
        posting thread and in posting order, before any listener has it (the
        listeners get it later, or not at all once the program has begun to
        quit). It runs under the bus's lock and must not use the bus. An
        empty function removes it. */
    static void setPostObserver (std::function<void (const juce::String&)> observer);
};
} // namespace sv
