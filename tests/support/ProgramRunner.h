#pragma once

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

    /** Sends a signal (SIGTERM by default) to the running program. */
    void signal (int signalNumber);

    /** Waits for the program to end; returns its exit status, or -1 when it
        was still running at the time-out or ended by a signal. */
    int waitForExit (int timeoutMs);

    bool isRunning();

    /** Everything the program printed so far (stdout and stderr). */
    juce::String output();

    pid_t processId() const noexcept { return pid; }

private:
    pid_t pid = -1;
    int exitStatus = -1;
    bool exited = false;
    juce::File outputFile;
};
} // namespace sv::test
