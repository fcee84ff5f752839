#pragma once

#include "tests/support/ProgramWait.h"
#include "tests/support/TestEnvironment.h"

#include <juce_core/juce_core.h>

namespace sv::test
{
/** The test's side of a stand-in's control folder: it makes the folder, drops
    commands into it and reads the stand-in's journal. Nothing but files
    crosses into the process that hosts the stand-in. */
class StandInControl final
{
public:
    /** Makes a fresh folder under the test's temporary root. */
    StandInControl();

    /** The folder, for $SONVELLA_STANDIN_DIR. */
    juce::File folder() const { return root; }

    /** Sets $SONVELLA_STANDIN_DIR in this process, for stand-ins loaded in-process. */
    void useInThisProcess() const;

    /** Queues one command line; stand-ins execute them in the order sent. */
    void send (const juce::String& command);

    /** The journal's lines so far. */
    juce::StringArray journal() const;

    /** Waits until the journal holds exactly this line (the message loop runs
        meanwhile when called on the message thread): for a stand-in in this
        process, within a bound of its own work... */
    bool waitForJournalLine (const juce::String& line, int timeoutMs = ownWorkMs()) const;

    /** ...or for as long as the programs that host the stand-in run; a
        failure shows the journal. */
    ::testing::AssertionResult waitForJournalLine (const juce::String& line, const Lifeline& lifeline) const;

    /** The journal's lines as one text, for failure messages. */
    juce::String describe() const { return journal().joinIntoString ("\n"); }

private:
    juce::File root;
    int sequence = 0;
};
} // namespace sv::test
