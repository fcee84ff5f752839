/*
 * Tests the process-wide animation manager. Each animation resizes a component, and optionally a
 * chained one, toward a size along an ease curve, then calls its completion once. The fixture
 * builds the manager with a clock that returns nowMs and then advances it by msPerReading, and
 * drives ticks by calling timerCallback after setting that clock, so nothing depends on real time.
 * Animations start through the static animateComponent, which does nothing while no manager
 * exists. Only the last test uses the real clock and the manager's own timer.
 */
#include "toolkit/animation/AnimationManager.h"
#include "toolkit/core/ProcessWide.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace sv
{
namespace
{
using Manager = ProcessWide<AnimationManager>;

/** The process-wide manager on a clock that only moves when told to. */
class AnimationManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No earlier test may leave a manager alive, so the one built here with the controlled
        // clock is the one under test.
        ASSERT_EQ (Manager::get(), nullptr);
        Manager::create ([this] {
            // Gives the reading before advancing. With msPerReading at 0 every reading in a tick
            // is equal; at 1.0 each later reading is 1 ms on.
            const auto reading = nowMs;
            nowMs += msPerReading;
            return reading;
        });
    }

    void TearDown() override { Manager::destroy(); }

    AnimationManager& manager() { return *Manager::get(); }

    /** Moves the clock to that many ms after the start and runs one tick. */
    void tickAt (double msAfterStart)
    {
        // Sets the absolute time, so drift from earlier readings is discarded.
        nowMs = startMs + msAfterStart;
        manager().timerCallback();
    }

    static constexpr double startMs = 10000.0;
    double nowMs = startMs;

    /** How far the clock moves on each reading (time passing while a tick resizes windows). */
    double msPerReading = 0.0;
};

TEST_F (AnimationManagerTest, EasesInAndOutSymmetrically)
{
    // The curve is symmetric: ease(1 - p) = 1 - ease(p), so 0.25 gives 0.1 and 0.75 gives 1 - 0.1
    // = 0.9.
    const struct { float progress, eased; } cases[] = {
        { 0.0f, 0.0f }, { 0.25f, 0.1f }, { 0.5f, 0.5f }, { 0.75f, 0.9f }, { 1.0f, 1.0f },
    };

    for (auto c : cases)
        EXPECT_NEAR (AnimationManager::ease (c.progress), c.eased, 1.0e-6f) << c.progress;
}

TEST_F (AnimationManagerTest, ResizesTargetAndChainedInPlaceAndCompletesOnExactSize)
{
    // Each step truncates the eased distance; the last one lands exactly.
    const struct { double ms; int width, height; } steps[] = {
        { 0.0, 375, 518 }, { 125.0, 437, 536 }, { 250.0, 687, 609 }, { 375.0, 937, 681 }, { 500.0, 1000, 700 },
    };

    for (const bool withChained : { true, false })
    {
        SCOPED_TRACE (withChained ? "chained" : "no chained");
        // The clock is reset for each round so each animation starts at startMs and the step times
        // match.
        nowMs = startMs;

        juce::Component target, chained;
        target.setBounds (10, 20, 375, 518);
        chained.setBounds (30, 40, 50, 60);

        juce::Point<int> sizeAtCompletion;
        int completions = 0;
        AnimationManager::animateComponent (&target, withChained ? &chained : nullptr, { 1000, 700 }, 0.5f, [&] {
            sizeAtCompletion = { target.getWidth(), target.getHeight() };
            ++completions;
        });

        // Starting only schedules the animation; sizes first change in a tick.
        EXPECT_EQ (target.getBounds(), juce::Rectangle<int> (10, 20, 375, 518)) << "nothing changes before a tick";
        EXPECT_TRUE (manager().isTimerRunning());

        for (auto step : steps)
        {
            // Width goes 375 to 1000 (625) and height 518 to 700 (182). At 125 ms, progress 0.25
            // eases to 0.1: 375 + 62.5 truncates to 437, and 518 + 18.2 to 536.
            tickAt (step.ms);
            EXPECT_EQ (target.getBounds(), juce::Rectangle<int> (10, 20, step.width, step.height)) << step.ms;

            // With no chained component, the other one keeps 50x60.
            const auto chainedSize = withChained ? juce::Point<int> (step.width, step.height) : juce::Point<int> (50, 60);
            EXPECT_EQ (chained.getBounds(), juce::Rectangle<int> (30, 40, chainedSize.x, chainedSize.y)) << step.ms;
        }

        EXPECT_EQ (completions, 1);
        EXPECT_EQ (sizeAtCompletion, juce::Point<int> (1000, 700));
        EXPECT_EQ (manager().getNumAnimations(), 0);
        EXPECT_FALSE (manager().isTimerRunning()) << "no tick runs after the last animation";

        // A tick after completion must not run the completion again.
        tickAt (600.0);
        EXPECT_EQ (completions, 1);
    }
}

TEST_F (AnimationManagerTest, OverlappingAnimationsOfOneComponentBothCompleteAndTheLastToEndWins)
{
    // The second animation starts at 200 ms. In the first case it ends at 700, after the first's
    // 500, so 600x300 remains. In the second it ends at 400, before the first's 1000, so the
    // first's 800x400 wins.
    const struct { const char* name; float firstSeconds, secondSeconds; juce::Point<int> finalSize; double firstEndMs, secondEndMs; } cases[] = {
        { "newer ends last", 0.5f, 0.5f, { 600, 300 }, 500.0, 700.0 },
        { "older ends last", 1.0f, 0.2f, { 800, 400 }, 1000.0, 400.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        nowMs = startMs;

        juce::Component target;
        target.setBounds (0, 0, 100, 100);

        std::vector<std::pair<int, double>> completions;
        AnimationManager::animateComponent (&target, nullptr, { 800, 400 }, c.firstSeconds, [&] { completions.push_back ({ 1, nowMs - startMs }); });

        tickAt (100.0);
        tickAt (200.0);
        AnimationManager::animateComponent (&target, nullptr, { 600, 300 }, c.secondSeconds, [&] { completions.push_back ({ 2, nowMs - startMs }); });

        // While both run, the newer one is applied last and shows: it has only
        // just left about 315 pixels, where the older alone would be near 584.
        tickAt (300.0);
        EXPECT_LT (target.getWidth(), 400);

        // Ticks fall every 16 ms from 316, so completion times are checked to within 16 ms.
        for (double ms = 316.0; manager().getNumAnimations() > 0 && ms <= 2000.0; ms += 16.0)
            tickAt (ms);

        EXPECT_EQ (juce::Point<int> (target.getWidth(), target.getHeight()), c.finalSize);
        ASSERT_EQ (completions.size(), 2u);

        for (const auto& [which, atMs] : completions)
            EXPECT_NEAR (atMs, which == 1 ? c.firstEndMs : c.secondEndMs, 16.0) << "completion " << which;

        EXPECT_FALSE (manager().isTimerRunning());
    }
}

TEST_F (AnimationManagerTest, OfTwoEqualAnimationsStartedTogetherTheNewerEndsNoEarlier)
{
    // A burst of commands starts animations well under a millisecond apart,
    // and one resize of a window can take a millisecond or more.
    juce::Component target;
    target.setBounds (0, 0, 100, 100);

    std::vector<int> completions;
    AnimationManager::animateComponent (&target, nullptr, { 800, 400 }, 0.5f, [&] { completions.push_back (1); });
    // The second start is 0.3 ms after the first, so they end at 500 and 500.3 ms.
    nowMs += 0.3;
    AnimationManager::animateComponent (&target, nullptr, { 600, 300 }, 0.5f, [&] { completions.push_back (2); });

    // Each reading within a tick moves the clock 1 ms, as a slow window resize would.
    msPerReading = 1.0;

    for (double ms = 16.0; manager().getNumAnimations() > 0 && ms <= 1000.0; ms += 16.0)
        tickAt (ms == 496.0 ? 499.9 : ms);

    EXPECT_EQ (target.getBounds(), juce::Rectangle<int> (0, 0, 600, 300)) << "the last command's size remains";
    EXPECT_EQ (completions, (std::vector<int> { 1, 2 }));
}

TEST_F (AnimationManagerTest, CompletionMayStartAnotherAnimationThatRunsToItsEnd)
{
    juce::Component target;
    target.setBounds (0, 0, 100, 100);

    bool secondDone = false;
    AnimationManager::animateComponent (&target, nullptr, { 200, 200 }, 0.1f, [&] {
        AnimationManager::animateComponent (&target, nullptr, { 300, 100 }, 0.1f, [&] { secondDone = true; });
    });

    // 101 ms is past the first's 100 ms end, so it lands at 200x200. The new animation starts at
    // this tick's time, 101, so its first step has progress 0.
    tickAt (101.0);
    EXPECT_EQ (target.getWidth(), 200) << "the new animation's first step changes nothing";
    EXPECT_EQ (manager().getNumAnimations(), 1);
    EXPECT_TRUE (manager().isTimerRunning());

    // 49 ms into the second's 100 ms, so the width lies strictly between 200 and 300.
    tickAt (150.0);
    EXPECT_GT (target.getWidth(), 200);
    EXPECT_LT (target.getWidth(), 300);

    // Past the second's end at 201 ms.
    tickAt (216.0);
    EXPECT_TRUE (secondDone);
    EXPECT_EQ (target.getBounds(), juce::Rectangle<int> (0, 0, 300, 100));
    EXPECT_FALSE (manager().isTimerRunning());
}

TEST_F (AnimationManagerTest, DeletedComponentsAreSkippedAndTheCompletionStillRuns)
{
    auto target = std::make_unique<juce::Component>();
    auto chained = std::make_unique<juce::Component>();
    target->setSize (100, 100);

    bool done = false;
    AnimationManager::animateComponent (target.get(), chained.get(), { 200, 200 }, 0.5f, [&] { done = true; });

    tickAt (100.0);
    // The components are deleted between ticks; later ticks must skip them and still run the
    // completion at 500 ms.
    chained.reset();
    tickAt (200.0);
    target.reset();
    tickAt (500.0);

    EXPECT_TRUE (done);
    EXPECT_EQ (manager().getNumAnimations(), 0);
}

TEST_F (AnimationManagerTest, ZeroOrNegativeDurationFinishesAtTheFirstTick)
{
    // A zero, negative or NaN duration lands the full size and completes at the first tick.
    for (const float seconds : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        juce::Component target;
        target.setSize (10, 10);
        bool done = false;
        AnimationManager::animateComponent (&target, nullptr, { 50, 60 }, seconds, [&] { done = true; });

        tickAt (0.0);
        EXPECT_TRUE (done) << seconds;
        EXPECT_EQ (target.getBounds(), juce::Rectangle<int> (0, 0, 50, 60)) << seconds;
    }
}

TEST_F (AnimationManagerTest, DestroyingTheManagerDropsRunningAnimationsWithoutTheirCompletions)
{
    juce::Component target;
    target.setSize (10, 10);
    bool done = false;
    AnimationManager::animateComponent (&target, nullptr, { 50, 60 }, 0.5f, [&] { done = true; });
    tickAt (100.0);

    // Destroying mid-animation drops it without calling its completion.
    Manager::destroy();
    EXPECT_FALSE (done);

    // Without a manager a request does nothing at all.
    AnimationManager::animateComponent (&target, nullptr, { 70, 80 }, 0.5f, [&] { done = true; });
    EXPECT_FALSE (done);
    // The width is still the partial size from the 100 ms tick, short of 50, with no jump to 70.
    EXPECT_LT (target.getWidth(), 50);
}

TEST (AnimationManagerTimerTest, RunsOnItsOwnTimerUntilTheLastAnimationEnds)
{
    ASSERT_EQ (Manager::get(), nullptr);
    // Built with the real clock and the manager's own timer.
    auto& manager = Manager::create();

    juce::Component target;
    target.setSize (100, 100);

    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    double doneAfterMs = -1.0;
    AnimationManager::animateComponent (&target, nullptr, { 300, 200 }, 0.1f, [&] {
        doneAfterMs = juce::Time::getMillisecondCounterHiRes() - startMs;
    });

    EXPECT_TRUE (test::runUntil ([&] { return doneAfterMs >= 0.0; }));
    // The completion cannot arrive before the full 0.1 s, and the timer stops once no animation
    // remains.
    EXPECT_GE (doneAfterMs, 100.0);
    EXPECT_EQ (target.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_FALSE (manager.isTimerRunning());

    Manager::destroy();
}
} // namespace
} // namespace sv
