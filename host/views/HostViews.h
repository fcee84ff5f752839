#pragma once

#include <juce_core/juce_core.h>

namespace sv
{
class ViewComponent;

/** The host's view for a description's "Name" (compared without regard to
    case), new and empty, owned by the caller; null for a name the host has
    no view for. */
ViewComponent* createView (const juce::String& name);
} // namespace sv
