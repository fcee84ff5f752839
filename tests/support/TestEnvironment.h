#pragma once

#include <juce_core/juce_core.h>

namespace sv::test
{
/** Points HOME, the settings folder, the registry stand-in, the shell's
    "open" and the relay's pipe and segment at a fresh folder (or name) of this
    test process, and the object store at a closed loopback port, so tests
    never touch the machine's own files or the network. Called once by the
    test main. */
void isolateEnvironment();

/** Removes what isolateEnvironment() made: the folder, and a relay segment
    left under this process's name by a program that was killed with it
    open (as the real client's would be). Called by the test main at the end. */
void releaseEnvironment();

/** The fresh folder made for this test process. */
juce::File testRoot();

/** A new empty folder inside testRoot(). */
juce::File makeTempFolder (const juce::String& prefix = "t");

/** The file that stands in for the registry. */
juce::File registryFile();

/** The file in which the shell's "open" records what it was asked to open. */
juce::File openLog();

/** The lines recorded by the shell's "open" so far. */
juce::StringArray openedPaths();

/** The bound of every wait for something that must come. Such a wait returns
    as soon as it comes, so its bound costs nothing when it passes: it only has
    to be one that a loaded two-core ThreadSanitizer run never reaches (the
    first download, unpacking and load of the sanitized plug-in is the
    slowest). A wait that checks that nothing comes keeps a short window,
    named where it is. */
constexpr int mustComeTimeoutMs = 240000;

/** Runs the message loop until the condition holds or the time is up;
    returns the condition's last value. */
bool runUntil (std::function<bool()> condition, int timeoutMs = mustComeTimeoutMs);
} // namespace sv::test
