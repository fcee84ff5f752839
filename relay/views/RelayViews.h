#pragma once

#include <juce_core/juce_core.h>

namespace sv
{
class ViewComponent;

/** The relay's createView hook: a new MainView for "Main" (any case),
    already listening to the event bus; null for every other name. */
ViewComponent* createView (const juce::String& name);
} // namespace sv
