/*
 * Turns "SVG" description objects into SvgItems that a view paints itself, rather than into child
 * components. createSvg reads the keys, lets placeComponent work out the bounds, and appends the
 * item to the view's list. parseGradient supplies the gradient's colour stops. At paint time,
 * paintSvgItems fits each item's icon to its bounds and fills the icon's outline. Several items
 * can share one drawable, so each item's fit is redone just before it is drawn.
 */
#include "toolkit/components/SvgComponent.h"

#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/components/DescriptionValues.h"
#include "toolkit/views/ViewComponent.h"

namespace sv
{
juce::Component* createSvg (ComponentBuilder& builder, ViewComponent* view, juce::Component*, juce::DynamicObject::Ptr object)
{
    SvgItem item;

    for (const auto& property : object->getProperties())
    {
        const auto key = property.name.toString();

        if (key.equalsIgnoreCase ("File"))
        {
            item.fileName = property.value.toString();
            // The drawable stays null when the builder has no such file; such an item is kept but
            // paints nothing.
            item.drawable = builder.getDrawable (item.fileName);
        }
        else if (key.equalsIgnoreCase ("Gradient"))
        {
            item.gradient = parseGradient (property.value);
            // Set even when the object yields no stops; the item then paints nothing, since a
            // gradient key overrides "Color".
            item.hasGradient = true;
        }
        else if (key.equalsIgnoreCase ("Color"))
        {
            item.colour = parseColour (property.value.toString());
        }
    }

    // The bounds come from the description object and are sized with the drawable, which may be
    // null.
    item.bounds = ComponentBuilder::placeComponent (object, item.drawable, view);

    if (item.drawable != nullptr)
        item.drawable->setBoundingBox (item.bounds.toFloat());

    // Without a view the item is dropped. Either way the factory returns null, so the builder adds
    // no component.
    if (view != nullptr)
        view->items.push_back (std::move (item));

    return nullptr;
}

juce::ColourGradient parseGradient (const juce::var& gradientObject)
{
    juce::ColourGradient gradient;

    auto* object = gradientObject.getDynamicObject();

    if (object == nullptr)
        return gradient;

    // Every property whose value is an array adds its stops, whatever its key; properties with
    // other values are skipped.
    for (const auto& property : object->getProperties())
    {
        auto* stops = property.value.getArray();

        if (stops == nullptr)
            continue;

        for (const auto& stop : *stops)
        {
            auto* stopObject = stop.getDynamicObject();

            if (stopObject == nullptr)
                continue;

            juce::Colour colour;
            // A stop without "Percentage" sits at 0; a stop without "Color" takes juce::Colour's
            // default, transparent black.
            auto position = 0.0;

            for (const auto& field : stopObject->getProperties())
            {
                if (field.name.toString().equalsIgnoreCase ("Color"))
                    colour = colourFromHexText (field.value.toString());
                else if (field.name.toString().equalsIgnoreCase ("Percentage"))
                    position = numberOf (field.value);
            }

            // JUCE expects proportions from 0 to 1.
            gradient.addColour (juce::jlimit (0.0, 1.0, position), colour);
        }
    }

    return gradient;
}

void paintSvgItems (juce::Graphics& g, const std::vector<SvgItem>& items)
{
    for (const auto& item : items)
    {
        if (item.drawable == nullptr)
            continue;

        // Items of one icon share its drawable: fit it to this item first.
        const auto area = item.bounds.toFloat();
        item.drawable->setBoundingBox (area);

        auto outline = item.drawable->getOutlineAsPath();
        // Scales the outline to fit the area, keeping its proportions and centring it.
        outline.applyTransform (outline.getTransformToScaleToFit (area, true, juce::Justification::centred));

        // A gradient needs two stops: one stop is a plain fill, none fills nothing.
        if (item.hasGradient && item.gradient.getNumColours() == 0)
            continue;

        // A single stop cannot span two points, so it is used as a flat colour.
        if (item.hasGradient && item.gradient.getNumColours() == 1)
        {
            g.setColour (item.gradient.getColour (0));
        }
        else if (item.hasGradient)
        {
            auto gradient = item.gradient;
            // Example: with the area at x 10, y 20, width 40 and height 100, point1 is (50, 80)
            // and point2 is (10, 120), the diagonal of the 40 by 40 square at the bottom.
            gradient.point1 = { area.getRight(), area.getBottom() - area.getWidth() };
            gradient.point2 = { area.getX(), area.getBottom() };
            g.setGradientFill (gradient);
        }
        else
        {
            g.setColour (item.colour);
        }

        g.fillPath (outline);
    }
}
} // namespace sv
