#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
class ComponentBuilder;

/** What a button's "Icon" object names: icons (owned by the builder's
    registry) and the rectangles of the icon and the text. */
struct IconSpec final
{
    juce::DrawableComposite* icon = nullptr;
    juce::DrawableComposite* toggledIcon = nullptr;
    juce::Rectangle<int> iconBounds;
    juce::Rectangle<int> textBounds;
};

/** Reads "File", "File-Toggled", "Icon-Position" and "Font-Position"; the
    toggled icon falls back to the icon. A value that is not an object reads as empty. */
IconSpec parseIcon (const ComponentBuilder& builder, const juce::var& iconObject);
} // namespace sv
