#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** Builds widgets from component descriptions through registered factories. */
class ComponentBuilder final
{
public:
    ComponentBuilder() = default;

    /** Loads the SVG icons and registers the toolkit's component types. */
    void registerTypes();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentBuilder)
};
} // namespace sv
