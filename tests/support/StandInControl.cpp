#include "tests/support/StandInControl.h"

#include "tests/support/TestEnvironment.h"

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
    // Zero-padded to eight digits so the file names sort in send order; the third command becomes
    // 00000003.cmd.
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
    return runUntil ([&] { return journal().contains (line); }, timeoutMs);
}

::testing::AssertionResult StandInControl::waitForJournalLine (const juce::String& line, const Lifeline& lifeline) const
{
    auto result = runUntil ([&] { return journal().contains (line); }, lifeline);

    if (! result)
        result << "\nno \"" << line << "\" in the stand-in's journal:\n" << describe();

    return result;
}
} // namespace sv::test
