#pragma once

#include <juce_core/juce_core.h>

namespace sv::test
{
/** The far sides that the Windows tests run in a process of their own: this
    test program started again with "--child MODE ...". */
namespace ChildModes
{
/** Runs the child mode that the command line names; -1 when it names none. */
int runIfAsked (int argc, char* argv[]);

/** Starts this program as a child in a mode; null when it did not start. */
std::unique_ptr<juce::ChildProcess> start (const juce::StringArray& modeAndArguments);

/** The payload of frame index: its index and length, then filler bytes,
    so that the reader can tell a whole frame from a cut one. */
juce::MemoryBlock framePayload (int index, int size);
} // namespace ChildModes
} // namespace sv::test
