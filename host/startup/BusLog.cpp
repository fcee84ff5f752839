/*
 * Installs an event-bus post observer that appends each posted text as one line to the file named
 * by SONVELLA_BUS_LOG; stop removes the observer.
 */
#include "host/startup/BusLog.h"

#include "toolkit/core/EventBus.h"

#include <cstdlib>

namespace sv::BusLog
{
void startFromEnvironment()
{
    const auto* path = std::getenv ("SONVELLA_BUS_LOG");

    // A variable that is unset, empty or a relative path turns logging off.
    if (path == nullptr || *path == 0 || ! juce::File::isAbsolutePath (path))
        return;

    EventBus::setPostObserver ([file = juce::File (path)] (const juce::String& message)
    {
        // Each message is written as 8-bit text with no byte-order mark and ends with "\n".
        file.appendText (message + "\n", false, false, "\n");
    });
}

void stop()
{
    EventBus::setPostObserver (nullptr);
}
} // namespace sv::BusLog
