/*
 * Builds a "Container" from a description entry and paints it over its children. createContainer
 * reads the common properties and the three top-band keys into the public fields, places the
 * container and hands it to the view; paintOverChildren then draws the band, the fill passed
 * through dimmed, and a 1-pixel outline from those fields. firstInGroup and lastInGroup decide
 * which corners of the panel and the band are rounded.
 */
#include "toolkit/widgets/ContainerComponent.h"

#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/components/DescriptionValues.h"
#include "toolkit/views/ViewComponent.h"
#include "toolkit/widgets/RoundedRectPath.h"

namespace sv
{
ContainerComponent::ContainerComponent() = default;
ContainerComponent::~ContainerComponent() = default;

void ContainerComponent::paintOverChildren (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto radius = (int) borderRadius;
    // Top-left and bottom-left follow firstInGroup, top-right and bottom-right follow lastInGroup,
    // so a member in the middle of a group gets square corners.
    const auto panel = makeRoundedRectPath ({ width, (float) getHeight() }, radius,
                                            firstInGroup, lastInGroup, lastInGroup, firstInGroup);

    // A band of no height (or less) has nothing to show.
    if (hasFillTop && fillTopAmount > 0)
    {
        g.setColour (fillTopColour.withAlpha (juce::jlimit (0.0f, 1.0f, fillTopOpacity)));
        // The band starts at the top and only its top corners can be rounded; its opacity is
        // clamped, so 1.5 paints at 1.
        g.fillPath (makeRoundedRectPath ({ width, (float) fillTopAmount }, radius, firstInGroup, lastInGroup, false, false));
    }

    // The fill is painted after the band, so a translucent fill lets the band show through and an
    // opaque one covers it.
    g.setColour (dimmed (fillColour));
    g.fillPath (panel);

    g.setColour (outlineColour);
    g.strokePath (panel, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Component* createContainer (ComponentBuilder& builder, ViewComponent* view, juce::Component*, juce::DynamicObject::Ptr object)
{
    // Nothing but the view could own the container.
    if (view == nullptr || object == nullptr)
        return nullptr;

    auto container = std::make_unique<ContainerComponent>();

    ComponentSpec spec;
    builder.parseCommonProperties (spec, container.get(), view, object);
    container->setName (spec.fullName);

    container->fillColour = withOpacity (spec.colour, spec.colourGiven, spec.backgroundOpacity);
    container->outlineColour = withOpacity (spec.outlineColour, spec.outlineColourGiven, spec.colourOpacity);
    container->borderRadius = (float) spec.borderRadius;
    container->group = spec.group;

    // Keys match in any case and a repeated key wins with its last value; the band needs both a
    // Color key and a positive Amount to appear.
    for (const auto& property : object->getProperties())
    {
        const auto key = property.name.toString();
        const auto& value = property.value;

        if (key.equalsIgnoreCase ("Background-Fill-Top-Color"))
        {
            container->fillTopColour = parseColour (value.toString());
            container->hasFillTop = true;
        }
        else if (key.equalsIgnoreCase ("Background-Fill-Top-Opacity"))
            container->fillTopOpacity = (float) coordinateOf (value);
        else if (key.equalsIgnoreCase ("Background-Fill-Top-Amount"))
            container->fillTopAmount = (int) coordinateOf (value);
    }

    ComponentBuilder::placeComponent (object, container.get(), view);

    // A container nested in another still belongs to the view's own children.
    ComponentBuilder::addToView (view, nullptr, std::move (container), true);
    return nullptr;
}
} // namespace sv
