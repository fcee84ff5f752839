/*
 * Converts the loose values of a view description into numbers, colours and rectangles.
 * Coordinates are clamped so they cannot overflow JUCE's integer layout, and names of "Global"
 * style values are resolved before parsing.
 */
#include "toolkit/components/DescriptionValues.h"

#include "toolkit/resources/JsonText.h"
#include "toolkit/resources/ResourceManager.h"

#include <cmath>

namespace sv
{
double numberOf (const juce::var& value)
{
    // A text goes through boundExponents before parsing; any other var uses JUCE's own conversion.
    const auto number = value.isString() ? boundExponents (value.toString()).getDoubleValue() : (double) value;
    // NaN is turned into 0; infinities pass here and are left to coordinateOf's clamp.
    return std::isnan (number) ? 0.0 : number;
}

double coordinateOf (const juce::var& value)
{
    return juce::jlimit (-maxDescriptionCoordinate, maxDescriptionCoordinate, numberOf (value));
}

juce::Colour colourFromHexText (const juce::String& text)
{
    // getHexValue32 keeps only the last eight hex digits, so "336699" gives opaque FF336699, while
    // "80336699" gives an alpha of 0x80.
    return juce::Colour ((juce::uint32) ("FF" + text).getHexValue32());
}

juce::Colour parseColour (const juce::String& text)
{
    const auto styled = getStyleValue ("Global", text).toString();
    return colourFromHexText (styled.isNotEmpty() ? styled : text);
}

juce::Colour withOpacity (juce::Colour colour, bool given, float opacity)
{
    // A colour that no key gave comes back fully transparent, whatever the opacity.
    return given ? colour.withAlpha (juce::jlimit (0.0f, 1.0f, opacity)) : juce::Colour();
}

juce::Colour dimmed (juce::Colour colour)
{
    // 0.9090909 approximates 1 / 1.1, so a channel of 255 becomes 231 and 0 stays 0.
    const auto scale = [] (juce::uint8 channel) { return (juce::uint8) ((double) channel * 0.9090909); };
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()), colour.getAlpha());
}

void readStyledNumber (const juce::var& value, float& number)
{
    auto text = value.toString();
    const auto styled = getStyleValue ("Global", text).toString();

    if (styled.isNotEmpty())
        text = styled;

    // An empty text, after the style lookup, leaves the number unchanged, so the caller's default
    // stands.
    if (text.isNotEmpty())
        number = (float) juce::jlimit (-maxDescriptionCoordinate, maxDescriptionCoordinate, numberOf (text));
}

juce::Rectangle<int> parseBounds (const juce::var& object)
{
    juce::Rectangle<int> bounds;

    if (auto* dynamicObject = object.getDynamicObject())
    {
        for (const auto& property : dynamicObject->getProperties())
        {
            const auto key = property.name.toString();
            // Every value is converted, even for keys ignored below; the cast truncates toward
            // zero, so 10.9 becomes 10.
            const auto value = (int) coordinateOf (property.value);

            if (key.equalsIgnoreCase ("X"))
                bounds.setX (value);
            else if (key.equalsIgnoreCase ("Y"))
                bounds.setY (value);
            else if (key.equalsIgnoreCase ("Width"))
                bounds.setWidth (value);
            else if (key.equalsIgnoreCase ("Height"))
                bounds.setHeight (value);
        }
    }

    return bounds;
}
} // namespace sv
