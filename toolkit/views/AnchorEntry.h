#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** One component that keeps its distance from its view's bottom edge. */
struct AnchorEntry final
{
    static constexpr int top = 1;    ///< "Anchor-Top": the top edge keeps its distance
    static constexpr int bottom = 4; ///< "Anchor-Bottom": the bottom edge keeps its distance

    int flags = 0;
    juce::Component* component = nullptr; ///< owned by the view's component list
};
} // namespace sv
