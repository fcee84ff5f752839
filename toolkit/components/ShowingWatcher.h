#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sv
{
/** Calls back whenever a component may have started or stopped showing: its
    own visibility, any parent's, or its window changed. Lets a component run
    a repaint timer only while it can be seen. */
class ShowingWatcher final : private juce::ComponentMovementWatcher
{
public:
    /** Watches component (which must outlive this) and calls onChange on the
        message thread after each such change. */
    ShowingWatcher (juce::Component& component, std::function<void()> onChange);

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { onChange(); }
    void componentVisibilityChanged() override { onChange(); }

    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShowingWatcher)
};
} // namespace sv
