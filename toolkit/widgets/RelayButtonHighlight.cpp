#include "toolkit/widgets/ShapeButtonExt.h"

namespace sv
{
// The relay's hover is stronger than the host's: full brightness and three
// times the opacity, for every fill that is not (nearly) invisible.
juce::Colour highlightedFill (juce::Colour fill)
{
    if (fill.getAlpha() < 2)
        return fill;

    const auto alpha = (juce::uint8) juce::jmin (255, fill.getAlpha() * 3);
    return juce::Colour (fill.getHue(), fill.getSaturation(), 1.5f, alpha);
}
} // namespace sv
