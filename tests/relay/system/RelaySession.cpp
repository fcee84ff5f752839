/*
 * Sets up and drives one end-to-end run. The constructor makes a private temporary root with a
 * registry path, a pipe path and a uniquely named segment, and environment() hands these to every
 * program started, so the DAW, the client and the relay inside the DAW meet on this run's pipe and
 * segment. Tests give each program commands through its control folder and wait for lines it
 * appends to its journal; each wait ends early once the programs it leans on stop running. The
 * relay's log files are read from the run's config folder with JUCE's header removed, then checked
 * in order against regular expressions by compareLog. The destructor sends "quit" to whatever
 * still runs and expects exit status 0.
 */
#include "tests/relay/system/RelaySession.h"

#include "tests/support/BuildPaths.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

namespace sv::test
{
namespace
{
// Built during static initialisation from the generated build paths; startClientPlugin loads this
// bundle into a second DAW process.
const juce::String clientBundle { paths::standInBundle() };
} // namespace

RelaySession::RelaySession()
    : root (makeTempFolder ("relay")),
      registry (root.getChildFile ("registry")),
      pipePath (root.getChildFile ("relay-pipe").getFullPathName()),
      segment (SegmentProbe::uniqueName())
{
    // Made up front because XDG_CONFIG_HOME points here, and relayLogs looks for the relay's logs
    // beneath this folder.
    root.getChildFile ("home/.config").createDirectory();
}

RelaySession::~RelaySession()
{
    // Both end cleanly on "quit": the relay takes its threads down on the way,
    // and a crash or a sanitizer's report shows as a failed exit.
    const auto quit = [] (ProgramRunner& program, StandInControl& control, const char* name)
    {
        // A program that was never started, or has already ended, is skipped, so a test that
        // failed early leaves nothing here to quit.
        if (! program.isRunning())
            return;

        control.send ("quit");
        // A zero status is expected; if the program is still running after the wait, the message
        // says it hangs rather than that it failed.
        const auto status = program.waitForExit();
        EXPECT_EQ (status, 0) << name << (program.isRunning() ? " hangs" : " did not end cleanly") << ": "
                              << program.describe();
    };

    quit (daw, dawControl, "sv_daw");
    // The DAW is quit first, then the client, each through the control folder matching how it was
    // started: clientIsPlugin picks the folder of the DAW that hosts the client plug-in.
    quit (client, clientIsPlugin ? clientDawControl : clientControl, "the client");
}

juce::StringPairArray RelaySession::environment() const
{
    juce::StringPairArray values;
    values.set ("HOME", root.getChildFile ("home").getFullPathName());
    values.set ("XDG_CONFIG_HOME", root.getChildFile ("home/.config").getFullPathName());
    values.set ("SONVELLA_REGISTRY_FILE", registry.getFullPathName());
    // Empty clears the test process's own log, which the DAW would inherit.
    values.set ("SONVELLA_OPEN_LOG", recordOpens ? root.getChildFile ("opened.txt").getFullPathName() : juce::String());
    // The pipe and segment come from this run's root and SegmentProbe::uniqueName(), so each
    // session gets its own.
    values.set ("SONVELLA_RELAY_PIPE", pipePath);
    values.set ("SONVELLA_RELAY_SEGMENT", segment.name());
    values.set ("SONVELLA_HOST_PIPE", root.getChildFile ("host-pipe").getFullPathName());
    return values;
}

bool RelaySession::startDaw (int relayCount)
{
    // The DAW runs at 48000 Hz in 512-sample blocks and journals into dawControl's folder.
    juce::StringArray arguments { "--rate", "48000", "--block", "512", "--control", dawControl.folder().getFullPathName() };

    // Each --plugin pair adds one more relay instance. The wait below is for relayCount - 1: with
    // relayCount 3 it waits for the "daw = loaded 2" line.
    for (int i = 0; i < relayCount; ++i)
        arguments.addArray ({ "--plugin", relayBundle });

    // A program's first start can be slow on a busy machine (a sanitizer build
    // maps a lot); later steps are quick.
    return daw.start (paths::daw(), arguments, environment())
        && waitForJournal (dawControl, "daw = loaded " + juce::String (relayCount - 1) + " Sonvella", 0, daw);
}

bool RelaySession::startPeer()
{
    // The peer gets the run's environment plus its own control folder, and counts as started once
    // it journals that it serves this run's pipePath.
    auto values = environment();
    values.set ("SONVELLA_STANDIN_DIR", clientControl.folder().getFullPathName());
    return client.start (paths::peer(), { "relay" }, values)
        && waitForJournal (clientControl, "relay = serving " + pipePath, 0, client);
}

bool RelaySession::startClientPlugin()
{
    auto values = environment();
    values.set ("SONVELLA_STANDIN_DIR", clientControl.folder().getFullPathName());
    // Set before the start is tried, so the destructor quits the client through clientDawControl
    // even when the start fails.
    clientIsPlugin = true;

    // Scanning the bundle makes an instance that serves for a moment and goes
    // again; the one that stays is there once the DAW says it loaded it.
    return client.start (paths::daw(), { "--plugin", clientBundle, "--control", clientDawControl.folder().getFullPathName() }, values)
        && waitForJournal (clientDawControl, "daw = loaded 0 SonvellaLib", 0, client)
        && clientSaid ("relay = serving " + pipePath);
}

void RelaySession::toDaw (const juce::String& command)    { dawControl.send (command); }
void RelaySession::toClient (const juce::String& command) { clientControl.send (command); }

::testing::AssertionResult RelaySession::waitForJournal (const StandInControl& control, const juce::String& text, int fromLine,
                                                         const Lifeline& lifeline)
{
    // A trailing '*' turns the match into a prefix match: "relay < play~*" accepts any line
    // beginning with "relay < play~".
    const bool prefix = text.endsWithChar ('*');
    const auto wanted = prefix ? text.dropLastCharacters (1) : text;

    auto result = runUntil ([&]
    {
        // The journal is reread on every poll. Lines before fromLine are skipped, so a caller can
        // wait only for what follows a mark taken with clientJournalSize().
        const auto lines = control.journal();

        for (int i = fromLine; i < lines.size(); ++i)
            if (prefix ? lines[i].startsWith (wanted) : lines[i] == wanted)
                return true;

        return false;
    }, lifeline);

    // On failure the message names the text and the journal's current state; callers can stream
    // more onto the AssertionResult.
    if (! result)
        result << "\nno \"" << text << "\" from line " << fromLine << " of the journal:\n" << control.describe();

    return result;
}

::testing::AssertionResult RelaySession::dawSaid (const juce::String& text, int fromLine)
{
    return waitForJournal (dawControl, "daw = " + text, fromLine, daw);
}

::testing::AssertionResult RelaySession::clientSaid (const juce::String& text, int fromLine)
{
    // The wait lasts as long as programs() runs: both the relay's host and the client when both
    // have started.
    return waitForJournal (clientControl, text, fromLine, programs());
}

::testing::AssertionResult RelaySession::clientSaid (const juce::String& text, int fromLine, const Lifeline& lifeline)
{
    return waitForJournal (clientControl, text, fromLine, lifeline);
}

Lifeline RelaySession::programs()
{
    // A program that was never started has no life to lean on.
    const bool hostStarted = relayHost->processId() > 0, clientStarted = client.processId() > 0;

    if (hostStarted && clientStarted)
        return { relayHost, &client };

    if (clientStarted)
        return { &client };

    // Falls back to the host alone, which also covers the case where neither program has started.
    return { relayHost };
}

bool RelaySession::process (int blocks)
{
    // The DAW journals its running total of blocks.
    toDaw ("process " + juce::String (blocks));
    // A running total: process(4) followed by process(2) waits for "processed 6".
    blocksRequested += blocks;
    return dawSaid ("processed " + juce::String (blocksRequested));
}

juce::StringArray RelaySession::blockLog() const
{
    juce::StringArray lines;
    dawControl.folder().getChildFile ("blocks.txt").readLines (lines);
    lines.removeEmptyStrings();
    return lines;
}

std::vector<juce::StringArray> RelaySession::relayLogs() const
{
    // Only this run's home is searched. Sorting by creation time puts the oldest processor's log
    // first.
    auto files = root.getChildFile ("home/.config/SonvellaRelay/logs")
                     .findChildFiles (juce::File::findFiles, false, "sonvella-*.txt");
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getCreationTime() < b.getCreationTime(); });

    std::vector<juce::StringArray> logs;

    for (auto& file : files)
    {
        juce::StringArray lines;
        file.readLines (lines);

        // JUCE's header ends with the "Log started" line.
        for (int i = 0; i < lines.size(); ++i)
        {
            // Everything up to and including the first "Log started: " line is dropped; a file
            // without that line is kept whole.
            if (lines[i].startsWith ("Log started: "))
            {
                lines.removeRange (0, i + 1);
                break;
            }
        }

        // Empty lines are removed, so compareLog sees only messages.
        lines.removeEmptyStrings();
        logs.push_back (lines);
    }

    return logs;
}

juce::StringArray RelaySession::relayLog() const
{
    // Returns the first non-empty log in oldest-first order; the logs of processors that wrote
    // nothing after the header are passed over.
    for (auto& log : relayLogs())
        if (! log.isEmpty())
            return log;

    return {};
}

bool RelaySession::relayLogHolds (const juce::String& text) const
{
    // Uses the same prefix rule as waitForJournal, applied across every log file.
    const bool prefix = text.endsWithChar ('*');
    const auto wanted = prefix ? text.dropLastCharacters (1) : text;

    for (auto& log : relayLogs())
        for (auto& line : log)
            if (prefix ? line.startsWith (wanted) : line == wanted)
                return true;

    return false;
}

::testing::AssertionResult RelaySession::relayLogHas (const juce::String& text) const
{
    // Polls relayLogHolds for as long as relayHost runs, so a host that exits ends the wait early.
    auto result = runUntil ([&] { return relayLogHolds (text); }, *relayHost);

    if (! result)
        result << "\nno \"" << text << "\" in the relay's log:\n" << relayLog().joinIntoString ("\n");

    return result;
}

juce::StringArray RelaySession::openedPaths() const
{
    juce::StringArray lines;
    root.getChildFile ("opened.txt").readLines (lines);
    lines.removeEmptyStrings();
    return lines;
}

juce::StringArray RelaySession::unnamedDawThreads() const
{
    // Reads Linux /proc, where comm holds a name. The main thread's task folder is named with the
    // process id and is left out below.
    const auto proc = juce::File ("/proc/" + juce::String ((int) daw.processId()));
    const auto processName = proc.getChildFile ("comm").loadFileAsString().trim();
    juce::StringArray ids;

    for (auto& task : proc.getChildFile ("task").findChildFiles (juce::File::findDirectories, false))
        if (task.getFileName() != juce::String ((int) daw.processId())
            && task.getChildFile ("comm").loadFileAsString().trim() == processName)
            ids.add (task.getFileName());

    return ids;
}

std::vector<float> RelaySession::clientDump (bool left) const
{
    juce::MemoryBlock data;
    clientControl.folder().getChildFile (left ? "segment-left.f32" : "segment-right.f32").loadFileAsData (data);
    // The size is rounded down to whole floats: 10 bytes give 2 samples, and the partial float is
    // dropped.
    std::vector<float> samples (data.getSize() / sizeof (float));

    // Before the client's first block the file is empty: no copy from null.
    if (! samples.empty())
        std::memcpy (samples.data(), data.getData(), samples.size() * sizeof (float));

    return samples;
}

std::string compareLog (const juce::StringArray& lines, const std::vector<LogLine>& expected)
{
    // line indexes into lines and is shared with the matches lambda; each expectation consumes
    // lines from it in turn.
    int line = 0;
    const auto matches = [&] (const std::regex& pattern)
    {
        return line < lines.size() && std::regex_match (lines[line].toStdString(), pattern);
    };

    for (auto& expectation : expected)
    {
        const std::regex pattern (expectation.pattern);

        // once and oneOrMore need a match at this point; zeroOrMore may match no lines at all.
        if (expectation.count != LogLine::Count::zeroOrMore)
        {
            if (! matches (pattern))
                return "line " + std::to_string (line + 1) + ": expected \"" + expectation.pattern + "\", found \""
                     + (line < lines.size() ? lines[line].toStdString() : std::string ("<end>")) + "\"";

            ++line;
        }

        // oneOrMore and zeroOrMore then take every further consecutive match without backtracking,
        // so if the next expectation has the same pattern, those lines are already used up.
        while (expectation.count != LogLine::Count::once && matches (pattern))
            ++line;
    }

    // Lines left after the last expectation also count as a difference; the empty string means a
    // full match. Reported line numbers are one-based.
    if (line < lines.size())
        return "line " + std::to_string (line + 1) + ": unexpected \"" + lines[line].toStdString() + "\"";

    return {};
}

std::vector<LogLine> connectedStartLog()
{
    // Thread IDs differ on every run, so any run of digits is accepted.
    const std::string number = "[0-9]+";

    return {
        { "Creating editor\\.\\.\\." },
        { "Shared memory created sucessfully" },
        { "trying to launch connectionLoop thread start\\.\\.\\." },
        { "Connection loop has started, ID : " + number },
        { "connection thread starting" },
        { "connection thread running, ID : " + number },
        { "Trying to connect to standalone\\.\\.\\." },
        { "Relay connected to the standalone!" },
        { "connection thread ending\\.\\.\\." },
    };
}
} // namespace sv::test
