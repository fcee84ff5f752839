#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** Timer-driven, eased resizing of a component and a chained one. */
class AnimationManager final : private juce::Timer
{
public:
    AnimationManager() = default;

private:
    void timerCallback() override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimationManager)
};
} // namespace sv
