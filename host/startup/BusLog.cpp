#include "host/startup/BusLog.h"

#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"

#include <cstdlib>

namespace sv
{
BusLog::BusLog (juce::File fileToUse)
    : file (std::move (fileToUse))
{
}

void BusLog::startFromEnvironment()
{
    const auto* path = std::getenv ("SONVELLA_BUS_LOG");

    if (path == nullptr || *path == 0 || ! juce::File::isAbsolutePath (path) || ProcessWide<BusLog>::get() != nullptr)
        return;

    EventBus::addListener (&ProcessWide<BusLog>::create (juce::File (path)));
}

void BusLog::stop()
{
    if (auto* log = ProcessWide<BusLog>::get())
        EventBus::removeListener (log);

    ProcessWide<BusLog>::destroy();
}

void BusLog::actionListenerCallback (const juce::String& message)
{
    file.appendText (message + "\n", false, false, "\n");
}
} // namespace sv
