// The runner of the programs under test: what a program leaves in its
// process group ends with it, so that it cannot turn the next start away.
#include "tests/support/ProgramRunner.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestEnvironment.h"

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
    ASSERT_EQ (program.waitForExit (30000), 0) << program.output();

    const auto child = childFile.loadFileAsString().trim().getIntValue();
    ASSERT_GT (child, 0);
    EXPECT_TRUE (test::runUntil ([&] { return ! test::processIsRunning (child); })) << "process " << child << " lives on";
}
} // namespace
} // namespace sv
