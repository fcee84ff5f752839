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

// The program writes its last words (and, in some cases, the file) and ends.
// The wait runs until the program has ended: it ends with it, not at a bound.
TEST_P (LifelineTest, AWaitOnAProgramEndsWithIt)
{
    const auto& c = GetParam();
    const auto file = test::makeTempFolder ("lifeline").getChildFile ("written");
    const auto progress = file.getSiblingFile ("steps.txt");
    progress.replaceWithText ("first step\nlast step\n");

    test::ProgramRunner program;
    program.followProgressIn (progress);
    ASSERT_TRUE (program.start ("/bin/sh", { "-c", juce::String ("echo last words; ") + c.script, file.getFullPathName() }));

    const auto result = test::runUntil ([&] { return c.wantFile ? file.existsAsFile() : false; }, program);

    EXPECT_EQ ((bool) result, c.succeeds) << result.message();
    EXPECT_FALSE (program.isRunning());

    if (! c.succeeds)
    {
        EXPECT_THAT (result.message(), ::testing::AllOf (::testing::HasSubstr (c.description), ::testing::HasSubstr ("last words"),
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
} // namespace
} // namespace sv
