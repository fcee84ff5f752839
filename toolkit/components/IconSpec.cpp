/*
 * Reads a button's "Icon" description object into an IconSpec, fetching the icons by name from the
 * builder and reading the rectangles with parseBounds.
 */
#include "toolkit/components/IconSpec.h"

#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/components/DescriptionValues.h"

namespace sv
{
IconSpec parseIcon (const ComponentBuilder& builder, const juce::var& iconObject)
{
    IconSpec spec;

    if (auto* object = iconObject.getDynamicObject())
    {
        // Keys match without regard to case and unknown keys are ignored; a key given twice keeps
        // the value read last.
        for (const auto& property : object->getProperties())
        {
            const auto key = property.name.toString();

            if (key.equalsIgnoreCase ("File"))
                spec.icon = builder.getDrawable (property.value.toString());
            else if (key.equalsIgnoreCase ("File-Toggled"))
                spec.toggledIcon = builder.getDrawable (property.value.toString());
            else if (key.equalsIgnoreCase ("Icon-Position"))
                spec.iconBounds = parseBounds (property.value);
            else if (key.equalsIgnoreCase ("Font-Position"))
                spec.textBounds = parseBounds (property.value);
        }
    }

    // With no "File-Toggled" the toggled state shows the plain icon; with neither key both stay
    // null.
    if (spec.toggledIcon == nullptr)
        spec.toggledIcon = spec.icon;

    return spec;
}
} // namespace sv
