#pragma once

#include "standins/client/CommandPoller.h"
#include "standins/client/Journal.h"

namespace sv::standin
{
/** The folder through which tests drive and observe a stand-in:
    $SONVELLA_STANDIN_DIR, holding journal.txt and commands/. Without that
    variable the journal records nothing and no commands are taken. */
class ControlFolder final
{
public:
    /** Uses $SONVELLA_STANDIN_DIR. */
    ControlFolder();
    /** Uses the given folder (an invalid File means none). */
    explicit ControlFolder (const juce::File& folder);

    /** The folder named by $SONVELLA_STANDIN_DIR, or an invalid File. */
    static juce::File fromEnvironment();

    Journal journal;
    CommandPoller commands;
};
} // namespace sv::standin
