#include "tests/support/StandInControl.h"

#include "tests/support/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace sv::test
{
StandInControl::StandInControl() : root (makeTempFolder ("standin"))
{
    root.getChildFile ("commands").createDirectory();
}

void StandInControl::useInThisProcess() const
{
    ::setenv ("SONVELLA_STANDIN_DIR", root.getFullPathName().toRawUTF8(), 1);
}

void StandInControl::send (const juce::String& command)
{
    auto commands = root.getChildFile ("commands");
    auto name = juce::String (++sequence).paddedLeft ('0', 8);
    auto temporary = commands.getChildFile (name + ".tmp");

    // Renamed only when complete, so the stand-in never reads half a command.
    temporary.replaceWithText (command + "\n");
    temporary.moveFileTo (commands.getChildFile (name + ".cmd"));
}

juce::StringArray StandInControl::journal() const
{
    juce::StringArray lines;
    root.getChildFile ("journal.txt").readLines (lines);
    lines.removeEmptyStrings();
    return lines;
}

bool StandInControl::waitForJournalLine (const juce::String& line, int timeoutMs) const
{
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        if (journal().contains (line))
            return true;

        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
            mm->runDispatchLoopUntil (10);
        else
            juce::Thread::sleep (10);
    }
}
} // namespace sv::test
