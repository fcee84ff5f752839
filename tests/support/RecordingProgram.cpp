#include "tests/support/RecordingProgram.h"

#include "tests/support/TestEnvironment.h"

namespace sv::test
{
namespace
{
// Fields of /proc/PID/stat after the command name, which may hold blanks:
// state, parent, process group, session.
juce::StringArray statFields (int processId)
{
    const auto stat = juce::File ("/proc/" + juce::String (processId) + "/stat").loadFileAsString();
    return juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
}
} // namespace

RecordingProgram::RecordingProgram (const juce::File& programFile)
    : file (programFile), folder (makeTempFolder ("program"))
{
    // The paths of the record are the test's own and hold no quote; the
    // program's own path is never read by the script.
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("#!/bin/sh\n"
                          "printf '%s\\t%s\\t%s\\n' \"$$\" \"$(pwd -P)\" \"$*\" >> '" + records.getFullPathName() + "'\n"
                          "i=0\n"
                          "while [ ! -e '" + releaseMark.getFullPathName() + "' ] && [ $i -lt 600 ]; do\n"
                          "    sleep 0.1\n"
                          "    i=$((i + 1))\n"
                          "done\n",
                          false, false, "\n");
    file.setExecutePermission (true);
}

RecordingProgram::~RecordingProgram()
{
    release();

    // Nothing of the test outlives it: the copies see the mark within 0.1 s,
    // and it goes with the test's folder.
    for (const auto& start : starts())
        for (int i = 0; i < 100 && processIsRunning (start.processId); ++i)
            juce::Thread::sleep (50);
}

std::vector<RecordingProgram::Start> RecordingProgram::starts() const
{
    juce::StringArray lines;
    records.readLines (lines);
    lines.removeEmptyStrings();

    std::vector<Start> result;

    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        result.push_back ({ fields[0].getIntValue(), fields[1], fields[2] });
    }

    return result;
}

void RecordingProgram::release()
{
    releaseMark.create();
}

bool processIsRunning (int processId)
{
    const auto fields = statFields (processId);
    return fields.size() > 0 && fields[0] != "Z" && fields[0] != "X";
}

int parentOf (int processId)
{
    return statFields (processId)[1].getIntValue();
}

int sessionOf (int processId)
{
    return statFields (processId)[3].getIntValue();
}
} // namespace sv::test
