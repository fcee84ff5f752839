#include "toolkit/widgets/ShapeButtonExt.h"

namespace sv
{
juce::Colour highlightedFill (juce::Colour fill)
{
    return fill;
}
} // namespace sv
