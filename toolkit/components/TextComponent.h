#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
class ComponentBuilder;
class ViewComponent;

/** The "Text" factory: a plain, never editable label named "Text." + "Name",
    with its keys applied in order to a colour and a font. */
juce::Component* createText (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object);
} // namespace sv
