#pragma once

#include "tests/support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace sv::test
{
/** The programs that a wait leans on.

    How long to wait for another program cannot be known: under load a host
    that downloads its plug-in has taken minutes for its first greeting, and
    any fixed bound is reached by enough load. What can be known is whether
    the program still runs. So a wait on a program ends in one of three ways:
    what it waits for came; a program it leans on has ended, and the wait
    fails at once, saying how that program ended and what it printed and
    logged last; or hungTestMs passed, which only a hung test
    reaches (CTest's limit for a test is the backstop). Every wait of the
    program tests takes the lifeline of the programs it waits on (the fixture
    and helper waits ask for one), waits on the test's own process take a
    bound of seconds instead (ownWorkMs), and a window in which nothing may
    come keeps its short length, named where it is. */
class Lifeline final
{
public:
    /** Leans on one program. */
    Lifeline (ProgramRunner& program) : programs { &program } {}

    /** Leans on each of them. */
    Lifeline (std::initializer_list<ProgramRunner*> list) : programs (list) {}

    /** Null while every program runs; otherwise the first that has ended. */
    ProgramRunner* ended() const;

    /** What each program is doing, for a wait that reached the ceiling. */
    juce::String describe() const;

private:
    std::vector<ProgramRunner*> programs;
};

/** Waits for the program to end with status 0, for as long as the programs
    it depends on run: a second launch of the host, which hands its link to
    the first and quits, runs on as the only one when the first has ended. */
::testing::AssertionResult endsCleanly (ProgramRunner& program, const Lifeline& dependsOn);

/** Runs the message loop (or sleeps, off the message thread) until the
    condition holds; fails at once when a program of the lifeline has ended,
    or at the ceiling for a hung test, with what the programs did. */
::testing::AssertionResult runUntil (const std::function<bool()>& condition, const Lifeline& lifeline);

/** The same for a wait whose pace this test process sets (its own work, or
    a time-out of its own), which also needs the programs of the lifeline:
    it fails at once when one of them has ended, and after boundMs (a bound
    of the test's own work, ownWorkMs()) when what it waits for has not come. */
::testing::AssertionResult runUntil (const std::function<bool()>& condition, const Lifeline& lifeline, int boundMs);

/** While it exists, the waits on programs of this thread reach their ceiling
    after ownWorkMs() instead of hungTestMs. Only for the tests of the waits
    themselves, around a wait on a program that has already ended: that wait
    must fail at once, saying so, and one that misses the end then fails in
    seconds with the ceiling's message instead of after ten minutes. */
class ShortCeiling final
{
public:
    ShortCeiling();
    ~ShortCeiling();

    ShortCeiling (const ShortCeiling&) = delete;
    ShortCeiling& operator= (const ShortCeiling&) = delete;
};
} // namespace sv::test
