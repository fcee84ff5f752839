/*
 * Implements the base view: it builds components through the process-wide ComponentBuilder, looks
 * them up by the type and name parts of their dotted full names, and moves anchored components on
 * resize using distances captured after layout. Painting fills the background and draws the SVG
 * items before JUCE paints the children. Messages from the event bus toggle read-only on named
 * inputs, and combo box changes run the box's own action.
 */
#include "toolkit/views/ViewComponent.h"

#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/components/SvgComponent.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/widgets/ComboBoxExt.h"
#include "toolkit/widgets/TextEditorExt.h"

namespace sv
{
namespace
{
// Splits at any break character and returns the piece at that index, or "" past the end:
// "Combo.Volume" with "." gives "Combo" at 0 and "Volume" at 1, while "Combo" alone gives "" at 1.
juce::String piece (const juce::String& text, const juce::String& breaks, int index)
{
    juce::StringArray pieces;
    pieces.addTokens (text, breaks, "");
    return index < pieces.size() ? pieces[index] : juce::String();
}

void buildInto (ViewComponent& view, const juce::var& value)
{
    auto* builder = ProcessWide<ComponentBuilder>::get();

    if (builder == nullptr)
        return;

    if (auto* elements = value.getArray())
    {
        // Elements that are not objects build nothing.
        for (const auto& element : *elements)
            if (auto* object = element.getDynamicObject())
                builder->createComponent (&view, nullptr, object);
    }
    else if (auto* object = value.getDynamicObject())
    {
        view.createComponent (object);
    }
}
} // namespace

ViewComponent::ViewComponent() = default;

// Anchors and distances, which refer to the components, are dropped first; resetting each pointer
// then destroys the components in build order before the vector is emptied.
ViewComponent::~ViewComponent()
{
    items.clear();
    anchorDistances.clear();
    anchors.clear();

    for (auto& component : components)
        component.reset();

    components.clear();
}

juce::String ViewComponent::typePartOf (const juce::String& fullName)
{
    return piece (fullName, ".", 0);
}

juce::String ViewComponent::namePartOf (const juce::String& fullName)
{
    return piece (fullName, ".", 1);
}

juce::Component* ViewComponent::findComponent (const juce::String& name) const
{
    // Each component is checked before its direct children, so an earlier component's child wins
    // over a later component with the same name part; an empty name matches the first component
    // whose name part is empty, such as "Combo.".
    for (const auto& component : components)
    {
        if (namePartOf (component->getName()).equalsIgnoreCase (name))
            return component.get();

        for (auto* child : component->getChildren())
            if (namePartOf (child->getName()).equalsIgnoreCase (name))
                return child;
    }

    return nullptr;
}

juce::Array<juce::Component*> ViewComponent::findComponentsOfType (const juce::String& typeWord) const
{
    juce::Array<juce::Component*> found;

    for (const auto& component : components)
        if (typePartOf (component->getName()).equalsIgnoreCase (typeWord))
            found.add (component.get());

    return found;
}

void ViewComponent::loadComponents (juce::DynamicObject::Ptr viewObject)
{
    if (viewObject == nullptr)
        return;

    // Property names are case-sensitive identifiers, so "Component" and "component" can both be
    // present; each is built, in the object's key order.
    for (const auto& property : viewObject->getProperties())
        if (property.name.toString().equalsIgnoreCase ("Component"))
            buildInto (*this, property.value);
}

void ViewComponent::createComponent (juce::DynamicObject::Ptr componentObject)
{
    if (auto* builder = ProcessWide<ComponentBuilder>::get())
        builder->createComponent (this, nullptr, componentObject);
}

void ViewComponent::captureAnchors()
{
    const auto height = getHeight();

    for (const auto& anchor : anchors)
    {
        const auto bounds = anchor.component->getBounds();
        const auto key = nameKey (anchor.component->getName());

        // Top wins when both flags are set. Example: view height 400 and a component at y 350 with
        // bottom 380 store 50 for a top anchor or 20 for a bottom anchor.
        if ((anchor.flags & AnchorEntry::top) != 0)
            anchorDistances[key] = height - bounds.getY();
        else if ((anchor.flags & AnchorEntry::bottom) != 0)
            anchorDistances[key] = height - bounds.getBottom();
    }
}

void ViewComponent::resized()
{
    const auto height = getHeight();

    for (const auto& anchor : anchors)
    {
        // A full name with no captured distance reads 0 here and gets an entry, putting the edge
        // at the view's bottom; components sharing one full name share one distance.
        const auto edge = height - anchorDistances[nameKey (anchor.component->getName())];

        if ((anchor.flags & AnchorEntry::bottom) != 0)
        {
            auto bounds = anchor.component->getBounds();
            // setBottom keeps the top edge, so a bottom anchor stretches the component: with
            // distance 20, growing the view to 500 puts its bottom at 480.
            bounds.setBottom (edge);
            anchor.component->setBounds (bounds);
        }

        if ((anchor.flags & AnchorEntry::top) != 0)
            anchor.component->setBounds (anchor.component->getBounds().withY (edge));
    }
}

void ViewComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    paintSvgItems (g, items);
}

void ViewComponent::actionListenerCallback (const juce::String& message)
{
    if (! isVisible() || ! message.containsChar ('~'))
        return;

    juce::StringArray fields;
    fields.addTokens (message, "~", "");
    const auto word = fields[0];

    const auto lock = word.equalsIgnoreCase ("ui_component_lock");

    if (! lock && ! word.equalsIgnoreCase ("ui_component_unlock"))
        return;

    // "ui_component_lock~Input.Email" gives "Email"; a target without "." gives an empty name.
    const auto name = piece (fields[1], ".", 1);

    // Only the toolkit's inputs: an editor inside another widget is that widget's own.
    if (auto* input = dynamic_cast<TextEditorExt*> (findComponent (name)))
    {
        input->setReadOnly (lock);
        input->repaint();
    }
}

void ViewComponent::comboBoxChanged (juce::ComboBox* box)
{
    auto* combo = dynamic_cast<ComboBoxExt*> (box);

    // Only a change that the user makes in the box counts, not one made by
    // code while the user works elsewhere.
    if (combo == nullptr || combo->onChangeAction.isEmpty() || ! combo->hasKeyboardFocus (true))
        return;

    // An unknown action name yields nothing to run; the action is handed the box itself, not the
    // view.
    if (auto action = ActionRegistry::getAction (combo->onChangeAction))
        action (combo);
}
} // namespace sv
