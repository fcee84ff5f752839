#pragma once

#include "toolkit/components/SvgItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace sv
{
class ComponentBuilder;
class ViewComponent;

/** The "SVG" factory: appends an SvgItem to the view and creates no component. */
juce::Component* createSvg (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object);

/** The colour stops of a "Gradient" object: each property's array of
    {"Color", "Percentage"} objects, in order. Other shapes give no stops. */
juce::ColourGradient parseGradient (const juce::var& gradientObject);

/** Fills each item's icon outline, fitted into its bounds, with its colour or
    its gradient (top-right to bottom-left of the square at the bottom of the
    bounds). Items without an icon paint nothing; a gradient of one stop
    fills with that stop's colour, one without stops fills nothing. */
void paintSvgItems (juce::Graphics& g, const std::vector<SvgItem>& items);
} // namespace sv
