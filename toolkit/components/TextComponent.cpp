/*
 * Builds a juce::Label from a "Text" description object. The keys act in the order the object
 * holds them. Text, name, colour, opacity and font are applied as each key is met. The darkening
 * waits until every key has been read, and then the builder places the label and adds it to the
 * view. Order matters: "Opacity" alters whatever colour has been read so far, and a later "Color"
 * replaces that colour.
 */
#include "toolkit/components/TextComponent.h"

#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/components/DescriptionValues.h"
#include "toolkit/resources/ResourceManager.h"

#include <cmath>

namespace sv
{
namespace
{
// Each channel is scaled by 1 / (1 + d), truncated. A negative d would
// brighten past the channel's range (and divide by zero at -1): it darkens nothing.
juce::Colour darkened (juce::Colour colour, double darkening)
{
    // Non-finite or non-positive values fall back to 0, which leaves the colour unchanged.
    const auto d = (std::isfinite (darkening) && darkening > 0.0) ? darkening : 0.0;
    const auto factor = 1.0 / (1.0 + d);
    const auto scale = [factor] (juce::uint8 channel) { return (juce::uint8) ((double) channel * factor); };

    // Example: with d = 1 each channel is halved, so 255 becomes 127 (127.5 truncated); alpha is
    // kept.
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()), colour.getAlpha());
}
} // namespace

juce::Component* createText (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object)
{
    // Without a "Name" the label is "Text.", which no name lookup finds.
    auto label = std::make_unique<juce::Label> ("Text.");
    label->setEditable (false, false, false);

    auto font = getRegisteredFont ("AvenirBook");
    juce::Colour colour;
    auto darkening = 0.0;
    auto fontHeight = 0.0f;
    auto visible = true;

    for (const auto& property : object->getProperties())
    {
        const auto key = property.name.toString();
        const auto& value = property.value;

        if (key.equalsIgnoreCase ("Text"))
            label->setText (value.toString().replace ("<version>", builder.getVersionText()), juce::dontSendNotification);
        else if (key.equalsIgnoreCase ("Name"))
            label->setName ("Text." + value.toString());
        else if (key.equalsIgnoreCase ("Color"))
            colour = parseColour (value.toString());
        else if (key.equalsIgnoreCase ("Color-Darker"))
            darkening = numberOf (value);
        else if (key.equalsIgnoreCase ("Justification"))
        {
            const auto word = value.toString();

            if (word.equalsIgnoreCase ("Centered"))
                label->setJustificationType (juce::Justification::centred);
            else if (word.equalsIgnoreCase ("Right"))
                label->setJustificationType (juce::Justification::right);
        }
        else if (key.equalsIgnoreCase ("Opacity"))
            colour = colour.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0, 1.0, numberOf (value)) * 255.0));
        else if (key.equalsIgnoreCase ("Font-Height"))
        {
            // The height is kept so that a later "Font-Weight" can reapply it to the new font.
            fontHeight = (float) juce::jlimit (0.0, 10000.0, numberOf (value));
            font.setHeight (fontHeight);
        }
        else if (key.equalsIgnoreCase ("Font-Weight"))
        {
            // Any value selects the medium font, including "false" or "normal".
            font = getRegisteredFont ("AvenirMedium");
            font.setHeight (fontHeight);
        }
        else if (key.equalsIgnoreCase ("Font-Kerning"))
            font.setExtraKerningFactor ((float) (juce::jlimit (-maxDescriptionCoordinate, maxDescriptionCoordinate, numberOf (value)) / font.getHeight() + 0.3));
        else if (key.equalsIgnoreCase ("Visible"))
            visible = ! value.toString().equalsIgnoreCase ("false");
    }

    // Because darkening is applied after all keys are read, the place of "Color-Darker" among the
    // keys does not matter.
    label->setColour (juce::Label::textColourId, darkened (colour, darkening));
    label->setFont (font);
    ComponentBuilder::placeComponent (object, label.get(), view);

    return ComponentBuilder::addToView (view, parent, std::move (label), visible);
}
} // namespace sv
