#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
class ViewComponent;

/** One loaded view: the view and, for a window view, its window. */
struct ViewRecord final
{
    juce::DocumentWindow* window = nullptr; ///< null for a "Main" view; owned by the manager
    ViewComponent* view = nullptr;          ///< owned by the manager
    int isWindow = 0;                       ///< 1 for a window view, 0 for a "Main" view
};
} // namespace sv
