#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** Coordinates and sizes beyond this are clamped: a description's numbers
    feed integer arithmetic in JUCE's layout, which must not overflow. */
constexpr double maxDescriptionCoordinate = 1.0e6;

/** A description value as a number: a text gives its leading decimal
    number, anything else JUCE's conversion; NaN reads as 0. */
double numberOf (const juce::var& value);

/** numberOf, limited to +/- maxDescriptionCoordinate. */
double coordinateOf (const juce::var& value);

/** A colour text: the value of a "Global" style key of that name (any case)
    or the text itself, read as the hexadecimal digits after "FF" (the last
    eight count), as ARGB. */
juce::Colour parseColour (const juce::String& text);

/** An opacity-like value: a number, or the name of a "Global" value that
    is used instead when not empty; limited like a coordinate. An empty text
    leaves the number as it was. */
void readStyledNumber (const juce::var& value, float& number);

/** "X", "Y", "Width" and "Height" (any case) as integers truncated toward
    zero; missing keys, or a value that is not an object, give 0. */
juce::Rectangle<int> parseBounds (const juce::var& object);

/** The colour with its alpha replaced by the opacity (0 at or below 0, 255
    at or above 1) when a key gave it. A colour that no key gave stays
    transparent: an opacity alone must not turn the default into opaque
    black. An explicit "#00000000" is a given colour like any other. */
juce::Colour withOpacity (juce::Colour colour, bool given, float opacity);

/** The colour with each channel scaled by 1 / 1.1, truncated, its alpha
    kept: the darker shade of a fill or text in the look. */
juce::Colour dimmed (juce::Colour colour);

/** The hexadecimal reading of "FF" followed by the text, with no style lookup. */
juce::Colour colourFromHexText (const juce::String& text);
} // namespace sv
