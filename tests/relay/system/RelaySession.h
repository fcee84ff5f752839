#pragma once

#include "tests/support/BuildPaths.h"
#include "tests/support/ProgramWait.h"
#include "tests/support/SegmentProbe.h"
#include "tests/support/StandInControl.h"

#include <juce_core/juce_core.h>

#include <regex>
#include <vector>

namespace sv::test
{
/** One end-to-end run: the built relay in the stand-in DAW and, when asked,
    the stand-in collaboration client, on a pipe, a segment, a home folder and
    an "open" log of this run only. */
class RelaySession final
{
public:
    RelaySession();
    ~RelaySession();

    /** Starts sv_daw with the relay loaded count times (tracks 0, 1, ...). */
    bool startDaw (int relayCount = 1);

    /** Starts the console peer as the collaboration client's relay side. */
    bool startPeer();

    /** Starts a second sv_daw hosting the stand-in client plug-in instead. */
    bool startClientPlugin();

    /** A command to the DAW or to the client (stand-in control folders). */
    void toDaw (const juce::String& command);
    void toClient (const juce::String& command);

    /** Waits for a journal line of the DAW equal to text (or, with a
        trailing "*", beginning with what precedes it), from the given line
        on, for as long as the DAW runs. */
    ::testing::AssertionResult dawSaid (const juce::String& text, int fromLine = 0);

    /** The same for the client's journal, for as long as the client and the
        relay's host run (programs()): most of what the client says, the
        relay told it. */
    ::testing::AssertionResult clientSaid (const juce::String& text, int fromLine = 0);

    /** ...for as long as the given programs run: for what the client says
        once the relay's host has been asked to go. */
    ::testing::AssertionResult clientSaid (const juce::String& text, int fromLine, const Lifeline& lifeline);

    /** The number of lines in the client's journal so far: a mark for
        waiting only for what comes after it. */
    int clientJournalSize() const { return clientControl.journal().size(); }
    int dawJournalSize() const { return dawControl.journal().size(); }

    /** Sends the command and waits for the DAW's "processed" line. */
    bool process (int blocks);

    /** Lines of blocks.txt: block, track, first sample, samples, playing,
        offline, output. */
    juce::StringArray blockLog() const;

    /** The lines after JUCE's header of every relay log file of the DAW
        process, oldest first. Scanning a bundle makes a processor too, so
        there are more files than relays. */
    std::vector<juce::StringArray> relayLogs() const;

    /** The only relay log with lines in it (empty when none has any). */
    juce::StringArray relayLog() const;

    /** Waits until some relay log holds the line (or, with a trailing "*",
        a line beginning with what precedes it), for as long as the relay's
        host runs... */
    ::testing::AssertionResult relayLogHas (const juce::String& text) const;

    /** ...or looks once. */
    bool relayLogHolds (const juce::String& text) const;

    /** Paths the relay handed to the shell's "open". */
    juce::StringArray openedPaths() const;

    /** Ids of the DAW process's threads that carry the process's own name:
        threads started with std::thread, as the relay's are, and not the main
        thread. */
    juce::StringArray unnamedDawThreads() const;

    /** The samples the client dumped, one channel. */
    std::vector<float> clientDump (bool left) const;

    /** The variables that put a program on this run's home, pipe and segment. */
    juce::StringPairArray environment() const;

    /** When false, the relay's "open" starts programs for real instead of
        recording their paths. Set before startDaw. */
    bool recordOpens = true;

    /** The relay bundle that startDaw loads: the built one unless changed
        before startDaw. */
    juce::String relayBundle { paths::relayBundle() };

    /** The programs that the session started (the relay's host, the
        client) and that still have to run: what a wait on the relay and its
        client leans on. */
    Lifeline programs();

    juce::File root;
    juce::File registry;
    juce::String pipePath;
    SegmentProbe segment;
    ProgramRunner daw, client;

    /** The program the relay runs in: sv_daw, unless a test hosts it in
        another DAW. */
    ProgramRunner* relayHost = &daw;
    StandInControl dawControl, clientControl;
    StandInControl clientDawControl; ///< The DAW that hosts the client plug-in.

private:
    static ::testing::AssertionResult waitForJournal (const StandInControl& control, const juce::String& text, int fromLine,
                                                      const Lifeline& lifeline);

    int blocksRequested = 0;
    bool clientIsPlugin = false;
};

/** A transport command's counter in the relay's log lines (a regular expression). */
inline const std::string commandCounter = "[0-9]+\\.[0-9]{6}";

/** One expected log line: a regular expression, and how often it occurs. */
struct LogLine
{
    enum class Count { once, oneOrMore, zeroOrMore };

    std::string pattern;
    Count count = Count::once;
};

/** Whether lines match the expectations exactly, in order; otherwise the
    first difference, for the failure message. */
std::string compareLog (const juce::StringArray& lines, const std::vector<LogLine>& expected);

/** The relay's log from its editor's creation to its first connection. */
std::vector<LogLine> connectedStartLog();
} // namespace sv::test
