#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
class ComponentBuilder;
class ViewComponent;

/** The "Input" factory: builds a TextEditorExt from the entry's keys, in their
    order, adds it to the parent (else the view) and hands it to the view.
    Returns null once the view owns it; without a view the caller owns the
    returned input. */
juce::Component* createInput (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object);

/** A fresh random version-4 identifier: 36 characters, upper-case hexadecimal
    digits in groups of 8-4-4-4-12 joined by "-". */
juce::String randomIdentifierText();
} // namespace sv
