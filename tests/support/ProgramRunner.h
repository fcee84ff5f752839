#pragma once

#include "tests/support/TestEnvironment.h"

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace sv::test
{
/** Runs a built program as a real child process, with extra environment
    variables on top of the test's own, and lets a test signal and await it. */
class ProgramRunner final
{
public:
    ProgramRunner() = default;
    ~ProgramRunner();

    /** Starts the program; returns false when it could not be started. */
    bool start (const juce::String& program, const juce::StringArray& arguments = {},
                const juce::StringPairArray& environment = {});

    /** A file in which the program logs its steps (the host's bus log):
        its last lines go into describe(), so a failed wait says how far the
        program got. */
    void followProgressIn (const juce::File& log) { progressLog = log; }

    /** Sends a signal (SIGTERM by default) to the running program. */
    void signal (int signalNumber);

    /** Waits for the program to end; returns its exit status, or -1 when it
        was still running at the time-out or ended by a signal. Without a
        time-out, only a hung program makes it wait past its end. */
    int waitForExit (int timeoutMs = hungTestMs);

    bool isRunning();

    /** Everything the program printed so far (stdout and stderr). */
    juce::String output();

    /** The program's name and how it ended ("exited with status 1", "ended
        by signal 9 (Killed)") or that it runs, then the end of its output
        and of its progress log: for failure messages. A sanitizer's report
        is shown whole, from the program's output or from the file that the
        sanitizer's log_path gave it: its first lines say what it is. */
    juce::String describe();

    pid_t processId() const noexcept { return pid; }

private:
    juce::String name;
    pid_t pid = -1;
    int exitStatus = -1, endSignal = 0;
    bool exited = false;
    juce::File outputFile, progressLog;
    juce::StringArray reportPrefixes; // the sanitizers' log_path, as the program got them
};
} // namespace sv::test
