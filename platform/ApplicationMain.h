#pragma once

#include <juce_events/juce_events.h>

namespace sv::platform
{
/** Runs the JUCE application that create makes, with the process's command
    line, and returns its exit code. Each system hands a program its command
    line differently: Linux through argv, Windows through the process itself
    (as UTF-16, which argv cannot carry), so the program's main only passes
    argc and argv on. */
int runApplication (juce::JUCEApplicationBase* (*create)(), int argc, char* argv[]);
} // namespace sv::platform
