#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** One "SVG" entry of a view: an icon's outline that the view fills with one
    colour or a linear gradient, beneath its components. */
struct SvgItem final
{
    juce::String fileName;                        ///< the entry's "File"
    juce::DrawableComposite* drawable = nullptr;  ///< shared icon, owned by the builder's registry
    juce::Rectangle<int> bounds;                  ///< in the view's coordinates
    juce::ColourGradient gradient;                ///< colour stops only; end points follow bounds
    juce::Colour colour;                          ///< fill when there is no gradient
    bool hasGradient = false;
};
} // namespace sv
