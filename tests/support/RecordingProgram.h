#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace sv::test
{
/** A small program of the test's own (a shell script) at a path of the test's
    choosing. Each start appends its process id, working folder and arguments
    to a record kept elsewhere; the program then stays until release() (at most a minute),
    so that a test can look at it while it runs. */
class RecordingProgram final
{
public:
    /** Writes the program to file, executable. */
    explicit RecordingProgram (const juce::File& file);

    /** Releases whatever is still running and waits until it has ended. */
    ~RecordingProgram();

    struct Start
    {
        int processId = 0;
        juce::String workingFolder;
        juce::String arguments; ///< Joined with blanks.
    };

    /** The starts recorded so far, in order. */
    std::vector<Start> starts() const;

    /** Waits until count starts are recorded, for as long as a copy runs
        that has not recorded its start: one that ends without it fails the
        wait at once. For copies already started (a start that returns once
        the copy runs, as the shell's "open" does). */
    ::testing::AssertionResult waitForStarts (size_t count) const;

    /** Lets every started copy end. */
    void release();

    const juce::File file;

private:
    const juce::File folder;
    const juce::File records = folder.getChildFile ("starts.txt");
    const juce::File releaseMark = folder.getChildFile ("released");
};

/** Whether the process is alive: running, and not a zombie left unreaped. */
bool processIsRunning (int processId);

/** A running process's parent and session, from /proc; zero when it is gone. */
int parentOf (int processId);
int sessionOf (int processId);
} // namespace sv::test
