#pragma once

#include <juce_events/juce_events.h>

namespace sv
{
/** Debug hook: when $SONVELLA_BUS_LOG names a file, every text posted on the
    host's event bus is appended to it as one line as it is posted, so that
    tests of the built program can follow the start-up steps up to the last
    message before the program quits (JUCE drops a message posted after the
    quit has begun, so a log written at delivery could miss what a download
    thread posted just before). Nothing otherwise. */
namespace BusLog
{
/** Starts logging when the variable names an absolute path. */
void startFromEnvironment();

/** Stops logging; the file stays. */
void stop();
} // namespace BusLog
} // namespace sv
