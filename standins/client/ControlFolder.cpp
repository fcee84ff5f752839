/*
 * Builds the journal and the command poller over one folder, taken from SONVELLA_STANDIN_DIR by
 * default.
 */
#include "standins/client/ControlFolder.h"

namespace sv::standin
{
ControlFolder::ControlFolder() : ControlFolder (fromEnvironment()) {}

// This relies on journal being declared before commands, so the poller receives a journal that is
// already constructed.
ControlFolder::ControlFolder (const juce::File& folder) : journal (folder), commands (folder, journal) {}

juce::File ControlFolder::fromEnvironment()
{
    auto path = juce::SystemStats::getEnvironmentVariable ("SONVELLA_STANDIN_DIR", {});
    // An unset or relative value gives an invalid File, which switches both members off.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace sv::standin
