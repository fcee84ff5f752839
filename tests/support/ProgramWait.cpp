/*
 * Waits on test programs: each wait polls its condition about every 10 ms and fails at once when
 * any program of its Lifeline has ended, or at a time bound. The bound is the wait's own, or the
 * ceiling, which a thread-local ShortCeiling lowers from hungTestMs to ownWorkMs(). endsCleanly
 * uses such a wait for a program's end, then checks its exit status.
 */
#include "tests/support/ProgramWait.h"

#include <juce_events/juce_events.h>

namespace sv::test
{
ProgramRunner* Lifeline::ended() const
{
    // Programs are asked in list order, so the first ended one is returned; isRunning reaps an
    // ended program, which records how it ended for describe().
    for (auto* program : programs)
        if (! program->isRunning())
            return program;

    return nullptr;
}

juce::String Lifeline::describe() const
{
    juce::StringArray descriptions;

    for (auto* program : programs)
        descriptions.add (program->describe());

    return descriptions.joinIntoString ("\n");
}

namespace
{
// Per thread, so a ShortCeiling changes only the waits made on the thread that created it.
thread_local bool shortCeiling = false;
} // namespace

ShortCeiling::ShortCeiling() { shortCeiling = true; }
ShortCeiling::~ShortCeiling() { shortCeiling = false; }

namespace
{
::testing::AssertionResult waitUntil (const std::function<bool()>& condition, const Lifeline& lifeline, int boundMs, bool ownWork)
{
    const auto started = juce::Time::getMillisecondCounter();

    for (;;)
    {
        // The program is looked at first: what it did before it ended still counts.
        auto* ended = lifeline.ended();

        if (condition())
            return ::testing::AssertionSuccess();

        if (ended != nullptr)
            return ::testing::AssertionFailure() << "the wait ended with the program: " << ended->describe();

        // Unsigned subtraction gives the elapsed time even when the millisecond counter wraps; the
        // message rounds down, so 1500 ms reads "1 s".
        if (juce::Time::getMillisecondCounter() - started > (juce::uint32) boundMs)
        {
            if (ownWork)
                return ::testing::AssertionFailure() << "not done after " << boundMs / 1000
                                                     << " s, the bound of the test's own work, while the programs ran: " << lifeline.describe();

            return ::testing::AssertionFailure() << "still waiting after " << boundMs / 1000
                                                 << " s, the wait's ceiling, which only a hung test reaches: " << lifeline.describe();
        }

        // On the message thread the loop must run so that messages the condition depends on are
        // delivered; sleeping there would hold them back.
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
            mm->runDispatchLoopUntil (10);
        else
            juce::Thread::sleep (10);
    }
}
} // namespace

::testing::AssertionResult runUntil (const std::function<bool()>& condition, const Lifeline& lifeline)
{
    return waitUntil (condition, lifeline, shortCeiling ? ownWorkMs() : hungTestMs, false);
}

::testing::AssertionResult runUntil (const std::function<bool()>& condition, const Lifeline& lifeline, int boundMs)
{
    return waitUntil (condition, lifeline, boundMs, true);
}

::testing::AssertionResult endsCleanly (ProgramRunner& program, const Lifeline& dependsOn)
{
    auto ended = runUntil ([&] { return ! program.isRunning(); }, dependsOn);

    if (! ended)
        return ended << "\nwhile waiting for the end of " << program.describe();

    // The program is already reaped, so this returns its stored status without waiting; a signal
    // end gives -1 and fails too.
    if (program.waitForExit (0) != 0)
        return ::testing::AssertionFailure() << program.describe();

    return ::testing::AssertionSuccess();
}
} // namespace sv::test
