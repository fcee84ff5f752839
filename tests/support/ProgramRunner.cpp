#include "tests/support/ProgramRunner.h"

#include "tests/support/TestEnvironment.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sv::test
{
namespace
{
// Where the sanitizers write their reports instead of to standard error:
// log_path=P in their options writes P.PID.
juce::StringArray sanitizerLogPaths (const juce::StringPairArray& environment)
{
    juce::StringArray paths;

    for (auto* variable : { "ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS" })
    {
        const auto options = environment.containsKey (variable) ? environment[variable]
                                                                : juce::SystemStats::getEnvironmentVariable (variable, {});

        for (const auto& option : juce::StringArray::fromTokens (options, ": ", ""))
            if (option.startsWith ("log_path=") && juce::File::isAbsolutePath (option.fromFirstOccurrenceOf ("=", false, false)))
                paths.add (option.fromFirstOccurrenceOf ("=", false, false));
    }

    return paths;
}

// Where a sanitizer's report begins in a program's output, or -1.
int sanitizerReportStart (const juce::String& output)
{
    int start = -1;

    for (auto* marker : { "ERROR: AddressSanitizer", "WARNING: ThreadSanitizer", "ERROR: ThreadSanitizer",
                          "ERROR: LeakSanitizer", "ERROR: UndefinedBehaviorSanitizer", ": runtime error: " })
    {
        const auto found = output.indexOf (marker);

        if (found >= 0 && (start < 0 || found < start))
            start = found;
    }

    // From the start of its line, and the rule that ThreadSanitizer draws above it.
    if (start >= 0)
    {
        start = output.substring (0, start).lastIndexOfChar ('\n') + 1;
        const auto before = output.substring (0, start).trimEnd();

        if (before.endsWith ("=================="))
            start = before.lastIndexOfChar ('\n') + 1;
    }

    return start;
}
} // namespace

ProgramRunner::~ProgramRunner()
{
    if (isRunning())
    {
        ::kill (pid, SIGKILL);
        waitForExit();
    }
}

bool ProgramRunner::start (const juce::String& program, const juce::StringArray& arguments,
                           const juce::StringPairArray& environment)
{
    std::vector<std::string> argStrings { program.toStdString() };
    for (auto& a : arguments)
        argStrings.push_back (a.toStdString());

    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e)
    {
        juce::String entry (*e);
        if (! environment.containsKey (entry.upToFirstOccurrenceOf ("=", false, false)))
            envStrings.push_back (*e);
    }
    for (auto& key : environment.getAllKeys())
        envStrings.push_back ((key + "=" + environment[key]).toStdString());

    std::vector<char*> argv, envp;
    for (auto& s : argStrings) argv.push_back (s.data());
    for (auto& s : envStrings) envp.push_back (s.data());
    argv.push_back (nullptr);
    envp.push_back (nullptr);

    name = juce::File (program).getFileName();
    reportPrefixes = sanitizerLogPaths (environment);
    outputFile = testRoot().getNonexistentChildFile ("output", ".txt", false);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, outputFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    // A process group of its own, so that nothing it starts outlives the test
    // unless it leaves the group itself (as "open" does).
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup (&attributes, 0);

    auto result = posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);

    exited = false;
    exitStatus = -1;
    endSignal = 0;
    return result == 0;
}

void ProgramRunner::signal (int signalNumber)
{
    if (pid > 0 && ! exited)
        ::kill (pid, signalNumber);
}

int ProgramRunner::waitForExit (int timeoutMs)
{
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! exited && pid > 0)
    {
        // Once the program has ended, whatever it left in its group goes
        // too, before the next program starts: under a sanitizer a child that
        // JUCE forks (its desktop's theme query) can spin forever on an
        // allocator lock another thread held at the fork, before its exec,
        // and until then it holds every descriptor of the program, its
        // one-instance lock and listening socket among them, which would
        // turn the next start of the program away. Ended but not yet reaped,
        // the program's id cannot name anybody else's group.
        siginfo_t ended {};

        if (::waitid (P_PID, (id_t) pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid)
        {
            ::kill (-pid, SIGKILL);

            int status = 0;
            ::waitpid (pid, &status, 0);
            exited = true;
            exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            endSignal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
            break;
        }

        if (juce::Time::getMillisecondCounter() > deadline)
            return -1;

        juce::Thread::sleep (10);
    }

    return exitStatus;
}

bool ProgramRunner::isRunning()
{
    return pid > 0 && ! exited && waitForExit (0) == -1 && ! exited;
}

juce::String ProgramRunner::output()
{
    return outputFile.loadFileAsString();
}

juce::String ProgramRunner::describe()
{
    juce::String text = name + " (process " + juce::String ((int) pid) + ") ";

    if (isRunning())
        text << "still runs";
    else if (endSignal != 0)
        text << "ended by signal " << endSignal << " (" << ::strsignal (endSignal) << ")";
    else
        text << "exited with status " << exitStatus;

    // A line that a program repeats (an X error reported on every call,
    // say) is counted at its place among the last few lines kept, so
    // that the last lines say what happened.
    const auto lastLines = [] (const juce::String& all)
    {
        juce::StringArray lines;
        juce::Array<int> counts;

        for (const auto& line : juce::StringArray::fromLines (all.trimEnd()))
        {
            const auto seen = lines.indexOf (line, false, juce::jmax (0, lines.size() - 4));

            if (seen >= 0)
            {
                counts.set (seen, counts[seen] + 1);
                continue;
            }

            lines.add (line);
            counts.add (1);
        }

        for (int i = 0; i < lines.size(); ++i)
            if (counts[i] > 1)
                lines.set (i, lines[i] + " [" + juce::String (counts[i]) + " times]");

        lines.removeRange (0, lines.size() - 40);
        return lines.joinIntoString ("\n");
    };

    const auto printed = output();

    if (const auto reportStart = sanitizerReportStart (printed); reportStart >= 0)
        text << "; the end of its output before a sanitizer's report:\n" << lastLines (printed.substring (0, reportStart))
             << "\nthe report and what followed it, whole:\n" << printed.substring (reportStart).trimEnd();
    else
        text << "; the end of its output:\n" << lastLines (printed);

    for (const auto& prefix : reportPrefixes)
        if (const juce::File report (prefix + "." + juce::String ((int) pid)); report.existsAsFile())
            text << "\nits sanitizer report " << report.getFullPathName() << ", whole:\n" << report.loadFileAsString().trimEnd();

    if (progressLog != juce::File())
        text << "\nthe last steps it logged (" << progressLog.getFileName() << "):\n" << lastLines (progressLog.loadFileAsString());

    return text;
}
} // namespace sv::test
