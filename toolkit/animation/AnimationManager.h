#pragma once

#include "toolkit/animation/Animation.h"

#include <map>
#include <memory>
#include <vector>

namespace sv
{
/** Eased resizing of a component, and of a second one chained to it, from
    their current size to a target size, with a completion callback.

    One manager per process (ProcessWide<AnimationManager>); all animations
    step together on one 16 ms timer, oldest first. */
class AnimationManager final : public juce::Timer
{
public:
    /** Source of the millisecond clock; tests pass their own. */
    using Clock = std::function<double()>;

    /** Period of the steps in milliseconds. */
    static constexpr int tickIntervalMs = 16;

    /** An empty manager, its timer stopped. */
    explicit AnimationManager (Clock clock = {});

    /** Stops; animations still running are dropped without their callbacks. */
    ~AnimationManager() override;

    /** Starts resizing target (and chained, when not null) to targetSize
        (width, height) over the duration on the process-wide manager; the
        first change comes with the next tick. Does nothing when there is no
        manager or no target. */
    static void animateComponent (juce::Component* target, juce::Component* chained,
                                  juce::Point<int> targetSize, float durationSeconds,
                                  std::function<void()> onComplete);

    /** The ease-in-out curve: 0 at 0, 0.5 at 0.5, 1 at 1. */
    static float ease (float progress) noexcept;

    /** Number of animations still running. */
    int getNumAnimations() const noexcept { return (int) animations.size(); }

    /** One step of every animation. */
    void timerCallback() override;

private:
    void add (juce::Component* target, juce::Component* chained,
              juce::Point<int> targetSize, float durationSeconds,
              std::function<void()> onComplete);
    double now() const;

    Clock clock;
    std::map<double, std::unique_ptr<Animation>> animations;
    std::vector<double> finished;
    int nextId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimationManager)
};
} // namespace sv
