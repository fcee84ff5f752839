#pragma once

#include <juce_graphics/juce_graphics.h>

namespace sv
{
/** A closed path around the rectangle, clockwise from its top edge, whose
    right and bottom edges lie one pixel inside x + w and y + h. Each flagged
    corner (top-left, top-right, bottom-right, bottom-left) is a quarter
    circle of the radius in whole pixels; the others are right angles. A
    negative radius is taken as 0. */
juce::Path makeRoundedRectPath (juce::Rectangle<float> area, int radius,
                                bool topLeft, bool topRight, bool bottomRight, bool bottomLeft);
} // namespace sv
