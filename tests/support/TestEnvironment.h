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

/** How many times slower than an unloaded machine this run may be: the
    build's own factor (ThreadSanitizer's is the largest) times
    $SV_TEST_TIME_SCALE, which a run under extra load raises. The one place
    where waits are scaled. */
double timeScale();

/** The ceiling of a wait on another program that still runs: only a hung
    test reaches it, below CTest's limit for a test, so that the failure still
    says what the program did. Such a wait ends long before, as soon as what
    it waits for comes or the program ends. */
constexpr int hungTestMs = 600000;

/** The bound of a wait on this test process's own work, such as an
    in-process plug-in or a component: seconds on an unloaded machine, times
    timeScale(). A broken test fails in seconds.

    Waits for another program lean on that program's life instead
    (tests/support/ProgramWait.h): they end when it ends, and only a hung
    test reaches their ceiling. A wait that checks that nothing comes keeps
    a short window, named where it is. */
int ownWorkMs (int seconds = 5);

/** Runs the message loop (or sleeps, off the message thread) until the
    condition holds or the time is up; returns the condition's last value. */
bool runUntil (std::function<bool()> condition, int timeoutMs = ownWorkMs());
} // namespace sv::test
