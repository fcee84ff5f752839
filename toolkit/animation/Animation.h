#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sv
{
/** One running size animation, owned by the AnimationManager. */
struct Animation final
{
    /** Called once, on the tick at which the animation ends; may be empty. */
    std::function<void()> onComplete;

    /** The component being resized and one that follows its size (either may
        be deleted while the animation runs: a deleted one is skipped). */
    juce::Component::SafePointer<juce::Component> target, chained;

    int id = 0;
    double durationSeconds = 0.0;

    /** Elapsed time over the duration; 1 or more means finished. */
    double progress = 0.0;

    /** Clock reading when the animation was added, in milliseconds. */
    double startMs = 0.0;

    /** Sizes as (width, height). */
    juce::Point<int> targetSize, startSize;
};
} // namespace sv
