// The runner of the programs under test, and the waits that lean on a
// program's life: what a program leaves in its process group ends with it,
// and a wait on a program that has ended fails at once, saying how it ended.
#include "tests/support/ProgramWait.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sv
{
namespace
{
TEST (ProgramRunnerTest, WhatAnEndedProgramLeftInItsGroupEndsWithIt)
{
    const auto childFile = test::makeTempFolder ("runner").getChildFile ("child");

    // The child stays, as one forked by the program that never reaches its exec.
    test::ProgramRunner program;
    ASSERT_TRUE (program.start ("/bin/sh", { "-c", "sleep 600 & echo $! > '" + childFile.getFullPathName() + "'" }));
    ASSERT_EQ (program.waitForExit(), 0) << program.describe();

    const auto child = childFile.loadFileAsString().trim().getIntValue();
    ASSERT_GT (child, 0);
    EXPECT_TRUE (test::runUntil ([&] { return ! test::processIsRunning (child); })) << "process " << child << " lives on";
}

struct EndedProgramCase
{
    const char* name;
    const char* script;       // $0: a file the program may write before it ends
    bool wantFile;            // the wait's condition: that file exists
    bool succeeds;
    const char* description;  // part of the failure message
};

class LifelineTest : public ::testing::TestWithParam<EndedProgramCase>
{
};

// The program writes its last words (and, in some cases, the file) and has
// ended before the wait begins. The wait ends with it, saying how it ended,
// rather than at its ceiling: that is brought down to seconds here, so a wait
// that missed the end fails with the ceiling's words instead of after ten
// minutes.
TEST_P (LifelineTest, AWaitOnAnEndedProgramEndsAtOnce)
{
    const auto& c = GetParam();
    const auto file = test::makeTempFolder ("lifeline").getChildFile ("written");
    const auto progress = file.getSiblingFile ("steps.txt");
    progress.replaceWithText ("first step\nlast step\n");

    test::ProgramRunner program;
    program.followProgressIn (progress);
    ASSERT_TRUE (program.start ("/bin/sh", { "-c", juce::String ("echo last words; ") + c.script, file.getFullPathName() }));
    ASSERT_NE (program.waitForExit(), 0) << program.describe();

    const test::ShortCeiling ceiling;
    const auto result = test::runUntil ([&] { return c.wantFile ? file.existsAsFile() : false; }, program);

    EXPECT_EQ ((bool) result, c.succeeds) << result.message();

    if (! c.succeeds)
    {
        EXPECT_THAT (result.message(), ::testing::AllOf (::testing::StartsWith ("the wait ended with the program"),
                                                         ::testing::HasSubstr (c.description), ::testing::HasSubstr ("last words"),
                                                         ::testing::HasSubstr ("last step")));
    }
}

INSTANTIATE_TEST_SUITE_P (
    Ends, LifelineTest,
    ::testing::Values (
        EndedProgramCase { "ExitStatus", "exit 3", false, false, "exited with status 3" },
        EndedProgramCase { "Signal", "kill -KILL $$", false, false, "ended by signal 9" },
        // What the program did before it ended still counts.
        EndedProgramCase { "ConditionMetBeforeTheEnd", "touch \"$0\"; exit 1", true, true, "" }),
    [] (const auto& info) { return std::string (info.param.name); });

// The program ends while the wait is under way: it waits for a mark that the
// wait's first look at its condition makes. The wait notices the end at its
// next look, rather than only on entry, and fails at once, saying how the
// program ended (under a ceiling of seconds, as above).
TEST (ProgramRunnerTest, AWaitEndsWhenItsProgramEndsWhileItWaits)
{
    const auto mark = test::makeTempFolder ("lifeline").getChildFile ("go");

    test::ProgramRunner program;
    ASSERT_TRUE (program.start ("/bin/sh", { "-c", "while [ ! -e \"$0\" ]; do sleep 0.01; done; echo last words; exit 3",
                                             mark.getFullPathName() }));

    int looks = 0;
    const test::ShortCeiling ceiling;
    const auto result = test::runUntil ([&]
    {
        if (++looks == 1)
        {
            EXPECT_TRUE (program.isRunning()) << "the program ended before the wait began";
            mark.create();
        }

        return false;
    }, program);

    EXPECT_FALSE (result);
    EXPECT_GT (looks, 1);
    EXPECT_THAT (result.message(), ::testing::AllOf (::testing::StartsWith ("the wait ended with the program"),
                                                     ::testing::HasSubstr ("exited with status 3"), ::testing::HasSubstr ("last words")));
}

// A program that ends with a sanitizer's report is described with the whole
// report, however long, whether the report went to its output or, through
// log_path, to a file of its own: the report's first lines say what it was.
TEST (ProgramRunnerTest, ASanitizersReportIsDescribedWhole)
{
    const auto folder = test::makeTempFolder ("report");
    const auto logPath = folder.getChildFile ("tsan").getFullPathName();

    // Sixty lines of report between a first and a last line, then status 66.
    const juce::String report ("echo ==================; echo 'WARNING: ThreadSanitizer: data race (pid=1)'; "
                               "i=0; while [ $i -lt 60 ]; do echo \"    #$i frame\"; i=$((i+1)); done; "
                               "echo '  Location is global at 0x0 (first line of the tail)'; echo 'SUMMARY: ThreadSanitizer: data race'");

    for (const bool toFile : { false, true })
    {
        SCOPED_TRACE (toFile ? "to its log_path file" : "to its output");

        juce::StringPairArray environment;
        environment.set ("TSAN_OPTIONS", "halt_on_error=1 log_path=" + logPath);
        const auto script = "echo before the report; "
                            + (toFile ? "{ " + report + "; } > \"$0.$$\"" : report)
                            + "; exit 66";

        test::ProgramRunner program;
        ASSERT_TRUE (program.start ("/bin/sh", { "-c", script, logPath }, environment));
        ASSERT_EQ (program.waitForExit(), 66);

        const auto description = program.describe();
        EXPECT_THAT (description.toStdString(),
                     ::testing::AllOf (::testing::HasSubstr ("exited with status 66"), ::testing::HasSubstr ("before the report"),
                                       ::testing::HasSubstr ("WARNING: ThreadSanitizer: data race"), ::testing::HasSubstr ("#0 frame"),
                                       ::testing::HasSubstr ("#59 frame"), ::testing::HasSubstr ("Location is global"),
                                       ::testing::HasSubstr ("SUMMARY: ThreadSanitizer")));

        if (toFile)
        {
            EXPECT_THAT (description.toStdString(), ::testing::HasSubstr (logPath.toStdString() + "." + std::to_string (program.processId())));
        }
    }
}
} // namespace
} // namespace sv
