#include "tests/support/RecordingProgram.h"

#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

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

// A process's command line as the kernel holds it. A process that ends while
// it is read is one that does not run: a stream would throw there (ESRCH),
// and the read calls report it instead.
std::optional<std::string> commandLineOf (int processId)
{
    const auto descriptor = ::open (("/proc/" + std::to_string (processId) + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);

    if (descriptor < 0)
        return std::nullopt;

    std::string arguments;
    char chunk[4096];
    ssize_t count = 0;

    while ((count = ::read (descriptor, chunk, sizeof (chunk))) > 0)
        arguments.append (chunk, (size_t) count);

    ::close (descriptor);

    if (count < 0)
        return std::nullopt;

    return arguments;
}

// Kernel threads have no command line, ever.
bool isKernelThread (int processId)
{
    constexpr juce::int64 kernelThreadFlag = 0x00200000; // PF_KTHREAD
    return (statFields (processId)[6].getLargeIntValue() & kernelThreadFlag) != 0;
}

// The living processes that run the script (the system runs it as
// "sh SCRIPT ..."), and those that may: a process caught inside its exec has
// an empty command line until the kernel has set up the new one.
std::vector<int> processesRunning (const juce::File& script)
{
    const auto wanted = script.getFullPathName().toStdString();
    std::vector<int> found;

    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const auto id = entry.getFileName().getIntValue();

        if (id <= 0 || ! entry.getFileName().containsOnly ("0123456789"))
            continue;

        const auto arguments = commandLineOf (id);

        if (! arguments.has_value())
            continue;

        const auto first = arguments->find ('\0');
        const auto runsTheScript = first != std::string::npos && arguments->compare (first + 1, wanted.size() + 1, wanted + '\0') == 0;
        const auto mayBeStarting = arguments->empty() && ! isKernelThread (id);

        if ((runsTheScript || mayBeStarting) && processIsRunning (id))
            found.push_back (id);
    }

    return found;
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

    // Nothing of the test outlives it: the copies see the mark within 0.1 s
    // (longer under load; only a hung one reaches the ceiling), and it goes
    // with the test's folder.
    const auto released = juce::Time::getMillisecondCounter();

    for (const auto& start : starts())
        while (processIsRunning (start.processId) && juce::Time::getMillisecondCounter() - released < (juce::uint32) hungTestMs)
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

::testing::AssertionResult RecordingProgram::waitForStarts (size_t count) const
{
    const auto recorded = [] (const std::vector<Start>& records, int processId)
    {
        return std::any_of (records.begin(), records.end(), [&] (const Start& s) { return s.processId == processId; });
    };

    runUntil ([&]
    {
        // The copies are looked at first: what one recorded before it ended still counts.
        const auto running = processesRunning (file);
        const auto records = starts();

        return records.size() >= count
            || std::none_of (running.begin(), running.end(), [&] (int id) { return ! recorded (records, id); });
    }, hungTestMs);

    if (starts().size() >= count)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "no copy of " << file.getFullPathName() << " that has not recorded its start runs ("
                                         << starts().size() << " of " << count << " starts recorded):\n"
                                         << records.loadFileAsString();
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
