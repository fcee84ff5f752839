#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sv
{
class ComponentBuilder;
class ViewComponent;

/** Creates one component from its description: builder, view being built,
    parent or null, component object. It places the component, adds it to the
    parent or view (the view owns it) and returns it, or null for none. */
using ComponentFactory = std::function<juce::Component* (ComponentBuilder&, ViewComponent*, juce::Component*, juce::DynamicObject::Ptr)>;
} // namespace sv
