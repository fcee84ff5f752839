/*
 * Builds JUCE components from the objects of a view description. registerTypes fills a map of
 * factories keyed by type word and a map of icons, and createComponent picks a factory by the
 * object's "Type". Factories call parseCommonProperties, which reads the shared keys into a
 * ComponentSpec, merges named styles recursively, builds nested "Component" children through
 * createComponent again and finally places the component. addToView then attaches the component to
 * its parent and gives it to the view that owns it. The nesting depth, the style chain and the
 * style read budget are members shared by these recursive calls.
 */
#include "toolkit/components/ComponentBuilder.h"

#include "toolkit/components/DescriptionValues.h"
#include "toolkit/components/SvgComponent.h"
#include "toolkit/components/TextComponent.h"
#include "toolkit/resources/EmbeddedResources.h"
#include "toolkit/resources/ResourceFolder.h"
#include "toolkit/resources/ResourceManager.h"
#include "toolkit/views/ViewComponent.h"
#include "toolkit/widgets/ComboComponent.h"
#include "toolkit/widgets/ContainerComponent.h"
#include "toolkit/widgets/InputComponent.h"
#include "toolkit/widgets/LoadingSpinner.h"
#include "toolkit/widgets/ShapeButtonExt.h"

namespace sv
{
namespace
{
// Enough for any sensible cascade of styles; a description that asks for
// more (styles repeated within styles) would otherwise grow exponentially.
constexpr int maxStyleReadsPerComponent = 64;

// Key names are matched ignoring case, so "type" and "TYPE" both count as "Type".
bool isKey (const juce::NamedValueSet::NamedValue& property, const char* key)
{
    return property.name.toString().equalsIgnoreCase (key);
}

// The text is first tried as the name of a "Global" style value. An empty text gives 0; anything
// else is clamped like a coordinate and truncated toward zero, so "4.7" gives a radius of 4.
void readStyledRadius (const juce::var& value, int& radius)
{
    auto text = value.toString();
    const auto styled = getStyleValue ("Global", text).toString();

    if (styled.isNotEmpty())
        text = styled;

    radius = text.isEmpty() ? 0 : (int) coordinateOf (text);
}
} // namespace

ComponentBuilder::ComponentBuilder() = default;
ComponentBuilder::~ComponentBuilder() = default;

void ComponentBuilder::registerTypes()
{
    // Calling this again reloads the icons and registers the toolkit words again, replacing any
    // deliverable factory stored under one of them.
    loadIcons();
    registerType ("SVG", createSvg);
    registerType ("Text", createText);
    registerType ("Input", createInput);
    registerType ("Button", createButton);
    registerType ("Combo", createCombo);
    registerType ("Container", createContainer);
    registerType ("LoadingSpinner", createLoadingSpinner);
}

void ComponentBuilder::registerType (const juce::String& typeWord, ComponentFactory factory)
{
    factories[nameKey (typeWord)] = std::move (factory);
}

void ComponentBuilder::loadIcons()
{
    // Only one source is read. Icons already stored stay unless a file or resource of the same
    // name replaces or erases them.
    if (auto folder = configuredResourceFolder())
        loadIconsFromFolder (*folder);
    else
        loadIconsFromEmbedded();
}

void ComponentBuilder::loadIconsFromFolder (const juce::File& folder)
{
    for (const auto& file : findResourceFiles (folder, ".svg"))
    {
        std::unique_ptr<juce::Drawable> drawable;

        // A file whose root element is not "svg" leaves the drawable null, which erases any icon
        // already stored under that file name rather than keeping it.
        if (auto svg = juce::XmlDocument (file).getDocumentElementIfTagMatches ("svg"))
            drawable = juce::Drawable::createFromSVG (*svg);

        storeIcon (file.getFileNameWithoutExtension(), std::move (drawable));
    }
}

void ComponentBuilder::loadIconsFromEmbedded()
{
    forEachEmbeddedResource ("svg", [this] (const juce::String& name, const char* data, int size)
    {
        // Each icon is stored under the stem of its resource name; missing data passes null and so
        // removes that name.
        storeIcon (resourceStem (name), data != nullptr ? juce::Drawable::createFromImageData (data, (size_t) size) : nullptr);
    });
}

void ComponentBuilder::storeIcon (const juce::String& name, std::unique_ptr<juce::Drawable> drawable)
{
    // A null drawable never stays in the map, so a lookup that finds a name always finds a
    // drawable.
    if (drawable != nullptr)
        icons[nameKey (name)] = std::move (drawable);
    else
        icons.erase (nameKey (name));
}

juce::DrawableComposite* ComponentBuilder::getDrawable (const juce::String& name) const
{
    const auto found = icons.find (nameKey (name));
    // An icon that is not a DrawableComposite is treated like a missing one and yields null.
    return found != icons.end() ? dynamic_cast<juce::DrawableComposite*> (found->second.get()) : nullptr;
}

juce::Component* ComponentBuilder::createComponent (ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object)
{
    // The depth counts factory calls still in progress. The outermost object is checked at 0 and
    // built at 1, so the 64th level is still built (checked at 63) and the 65th is refused.
    if (object == nullptr || nestingDepth >= maxComponentNesting)
        return nullptr;

    // Properties are scanned in their stored order. A "Type" whose word has no registered,
    // non-empty factory is skipped, and the next "Type" key, if any, is tried.
    for (const auto& property : object->getProperties())
    {
        if (! isKey (property, "Type"))
            continue;

        const auto factory = factories.find (nameKey (property.value.toString()));

        if (factory != factories.end() && factory->second)
        {
            // The setter restores the depth when the factory returns, so siblings built one after
            // another each start from the same depth.
            const juce::ScopedValueSetter<int> deeper (nestingDepth, nestingDepth + 1);
            return factory->second (*this, view, parent, object);
        }
    }

    return nullptr;
}

void ComponentBuilder::parseCommonProperties (ComponentSpec& spec, juce::Component* component, ViewComponent* view, juce::DynamicObject::Ptr object)
{
    // This is the public entry for factories; mergeStyle calls the private reader directly, so a
    // style is read by the same rules.
    readCommonProperties (spec, component, view, object);
}

void ComponentBuilder::readCommonProperties (ComponentSpec& spec, juce::Component* component, ViewComponent* view, juce::DynamicObject::Ptr object)
{
    // The spec is reset first, so a ComponentSpec reused for a second object keeps nothing from
    // the first.
    spec = {};

    if (object == nullptr)
        return;

    for (const auto& property : object->getProperties())
    {
        const auto key = property.name.toString();
        const auto& value = property.value;

        // Keys are handled in the object's order, which matters for the name. "Type" replaces
        // fullName with the type and a dot, and "Name" appends to it: {"Type": "Text", "Name":
        // "Title"} gives "Text.Title", while a "Name" read before the "Type" is lost.
        if (key.equalsIgnoreCase ("Type"))
            spec.fullName = value.toString() + ".";
        else if (key.equalsIgnoreCase ("Name"))
        {
            spec.fullName += value.toString();
            spec.nameGiven = true;
        }
        else if (key.equalsIgnoreCase ("Style"))
            mergeStyle (spec, value.toString(), component, view);
        else if (key.equalsIgnoreCase ("Group"))
        {
            spec.group = value.toString();
            spec.groupSet = true;
        }
        else if (key.equalsIgnoreCase ("Color"))
        {
            // A colour read after a "Style" key overwrites the one the style supplied. One read
            // before it makes the merge leave the colour alone.
            spec.colour = parseColour (value.toString());
            spec.colourSet = true;
            spec.colourGiven = true;
        }
        else if (key.equalsIgnoreCase ("Outline-Color"))
        {
            spec.outlineColour = parseColour (value.toString());
            spec.outlineColourSet = true;
            spec.outlineColourGiven = true;
        }
        else if (key.equalsIgnoreCase ("Background-Opacity"))
        {
            // An empty text leaves the default of 1, yet the key still counts as set, so a merged
            // style can no longer supply it.
            readStyledNumber (value, spec.backgroundOpacity);
            spec.backgroundOpacitySet = true;
        }
        else if (key.equalsIgnoreCase ("Color-Opacity"))
        {
            readStyledNumber (value, spec.colourOpacity);
            spec.colourOpacitySet = true;
        }
        else if (key.equalsIgnoreCase ("Border-Radius"))
        {
            // As with the opacities, the key counts as set even when its text is empty and gives a
            // radius of 0.
            readStyledRadius (value, spec.borderRadius);
            spec.borderRadiusSet = true;
        }
        else if (key.equalsIgnoreCase ("Component"))
        {
            // Children are built with this component as their parent, before this component's own
            // bounds are placed. Entries that are not objects are skipped, and a child that builds
            // nothing is ignored.
            if (auto* children = value.getArray())
                for (const auto& child : *children)
                    if (auto* childObject = child.getDynamicObject())
                        createComponent (view, component, childObject);
        }
        else if (key.equalsIgnoreCase ("Anchor-Top"))
        {
            // Both anchor keys only OR in their flag and never read the key's value, so
            // "Anchor-Top": false still anchors to the top.
            spec.anchorFlags |= AnchorEntry::top;
            spec.anchorTopSeen = true;
        }
        else if (key.equalsIgnoreCase ("Anchor-Bottom"))
        {
            spec.anchorFlags |= AnchorEntry::bottom;
            spec.anchorBottomSeen = true;
        }
    }

    // An entry is recorded only when there is both a component and a view, for anchor keys of the
    // object being read. When that object is a style, the entry is recorded for the styled
    // component.
    if (component != nullptr && view != nullptr && (spec.anchorTopSeen || spec.anchorBottomSeen))
        view->anchors.push_back ({ spec.anchorFlags, component });

    // Placement comes after every key and child. When a style is merged, its own read also places
    // the component from the style's keys, and this placement then replaces those bounds.
    spec.bounds = placeComponent (object, component, view);
}

void ComponentBuilder::mergeStyle (ComponentSpec& spec, const juce::String& styleName, juce::Component* component, ViewComponent* view)
{
    const auto entry = findStyleEntry ("Component", "Type", styleName);
    juce::DynamicObject::Ptr styleObject (entry.getDynamicObject());

    // A style that is not an object, or one already being read further up this chain, is ignored.
    // This stops a style that names itself, directly or through others.
    if (styleObject == nullptr || styleChain.contains (styleObject.get()))
        return;

    // The budget is refilled only when no style is being read, so all styles pulled in by one
    // top-level "Style" key share 64 reads. A style naming two styles that each name two more
    // would otherwise double the reads at every level.
    if (styleChain.isEmpty())
        styleReadsLeft = maxStyleReadsPerComponent;

    if (styleReadsLeft <= 0)
        return;

    --styleReadsLeft;

    ComponentSpec style;
    // The chain holds the style only while it is read. Removing it afterwards lets the same style
    // appear again in a sibling branch, which the read budget then limits.
    styleChain.add (styleObject.get());
    readCommonProperties (style, component, view, styleObject);
    styleChain.removeLast();

    // Only fields the component has not set yet are taken from the style; a field that is already
    // set keeps its value.
    if (! spec.nameGiven)         spec.fullName = style.fullName;
    if (! spec.groupSet)          spec.group = style.group;
    if (! spec.colourSet)
    {
        spec.colour = style.colour;
        // The "given" flag travels with the colour, so withOpacity still knows that a key, here
        // the style's, supplied it.
        spec.colourGiven = style.colourGiven;
    }

    if (! spec.outlineColourSet)
    {
        spec.outlineColour = style.outlineColour;
        spec.outlineColourGiven = style.outlineColourGiven;
    }

    if (! spec.backgroundOpacitySet) spec.backgroundOpacity = style.backgroundOpacity;
    if (! spec.colourOpacitySet)  spec.colourOpacity = style.colourOpacity;
    if (! spec.borderRadiusSet)   spec.borderRadius = style.borderRadius;
    // The style's anchor flags are taken only when the component has no anchor key of its own yet;
    // an own key read later ORs into them.
    if (! spec.anchorTopSeen && ! spec.anchorBottomSeen) spec.anchorFlags = style.anchorFlags;
}

juce::Rectangle<int> ComponentBuilder::placeComponent (juce::DynamicObject::Ptr object, juce::Component* component, const ViewComponent* view)
{
    float x = 0, y = 0, width = 0, height = 0;

    if (object != nullptr)
    {
        for (const auto& property : object->getProperties())
        {
            const auto key = property.name.toString();

            if (key.equalsIgnoreCase ("X"))
            {
                // An "X" containing a dot is looked up in the view by the text before the first
                // dot, and a match takes that component's right edge. With no view or no match,
                // the text itself is read as a number.
                const auto text = property.value.toString();
                auto* referenced = (view != nullptr && text.containsChar ('.'))
                                     ? view->findComponent (text.upToFirstOccurrenceOf (".", false, false))
                                     : nullptr;
                // A referenced edge is clamped too: chained references would
                // otherwise add up past what JUCE's integer layout can hold.
                x = (float) coordinateOf (referenced != nullptr ? juce::var (referenced->getRight()) : property.value);
            }
            else if (key.equalsIgnoreCase ("Y"))
                y = (float) coordinateOf (property.value);
            else if (key.equalsIgnoreCase ("Width"))
                width = (float) coordinateOf (property.value);
            else if (key.equalsIgnoreCase ("Height"))
                height = (float) coordinateOf (property.value);
        }
    }

    // Values are rounded here, not truncated as in parseBounds, so a "Width" of 10.6 gives 11;
    // missing keys leave 0.
    const juce::Rectangle<int> bounds (juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (width), juce::roundToInt (height));

    // The returned rectangle is what readCommonProperties stores as spec.bounds, whether or not a
    // component was placed.
    if (component != nullptr)
        component->setBounds (bounds);

    return bounds;
}

juce::Component* ComponentBuilder::addToView (ViewComponent* view, juce::Component* parent, std::unique_ptr<juce::Component> component, bool visible)
{
    // A null component returns before the view is touched, so no null entry reaches
    // view->components.
    if (component == nullptr)
        return nullptr;

    // The parent is preferred. With neither a parent nor a view, the component is attached
    // nowhere.
    if (auto* target = parent != nullptr ? parent : static_cast<juce::Component*> (view))
    {
        // Visibility is set only here: addChildComponent leaves it as it is, so a component not
        // made visible stays hidden until it is shown.
        if (visible)
            component->setVisible (true);

        // Index -1 adds the component at the top of the target's children, above those added
        // before.
        target->addChildComponent (component.get(), -1);
    }

    // With no view, nothing else owns the component, so the pointer goes to the caller even when a
    // parent now shows it.
    if (view == nullptr)
        return component.release();

    // The returned pointer stays valid as long as the view keeps its components.
    view->components.push_back (std::move (component));
    return view->components.back().get();
}
} // namespace sv
