/*
 * Gives a button's highlighted fill as its normal fill colour, unchanged.
 */
#include "toolkit/components/ShapeButtonExt.h"

namespace sv
{
juce::Colour highlightedFill (juce::Colour fill)
{
    return fill;
}
} // namespace sv
