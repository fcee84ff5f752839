/*
 * Builds the host's two component types for the description-driven builder. Each factory makes its
 * component and hands it to finish, which places it from the object, reads the common properties,
 * names it from the spec and adds it to the view. The device selector factory first recolours the
 * hosting window's look-and-feel, so the selector and its child widgets draw in the dark style.
 * registerHostComponentTypes binds both factories to their type names.
 */
#include "host/views/HostComponentTypes.h"

#include "host/audio/AudioManager.h"
#include "host/views/VUMeterComponent.h"
#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/resources/ResourceManager.h"
#include "toolkit/views/ViewComponent.h"
#include "toolkit/windows/DocumentWindowExt.h"

namespace sv
{
namespace
{
/** Places, names and adds a built component as every host type does. */
juce::Component* finish (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent,
                         juce::DynamicObject::Ptr object, std::unique_ptr<juce::Component> component)
{
    // The component is placed from the object first; its name is taken from the spec's full name
    // only after the common properties have been parsed into it.
    ComponentBuilder::placeComponent (object, component.get(), view);
    ComponentSpec spec;
    builder.parseCommonProperties (spec, component.get(), view, object);
    component->setName (spec.fullName);
    // Ownership passes to addToView, and the factory returns whatever pointer addToView gives
    // back.
    return ComponentBuilder::addToView (view, parent, std::move (component), true);
}

// The selector's window takes the host's dark style: every component in it
// inherits these from the window's look-and-feel.
void recolourHostingWindow (ViewComponent* view)
{
    // Only a view whose direct parent is a DocumentWindowExt is recoloured; a null view, or a view
    // nested inside other components, leaves every look-and-feel unchanged.
    auto* window = view != nullptr ? dynamic_cast<DocumentWindowExt*> (view->getParentComponent()) : nullptr;

    if (window == nullptr)
        return;

    const juce::Colour dark (0xff0c0915);
    // getLookAndFeel yields the window's own, an ancestor's or the default look-and-feel, so these
    // colours reach every component that uses that object, not just the selector.
    auto& lookAndFeel = window->getLookAndFeel();

    lookAndFeel.setColour (juce::ComboBox::outlineColourId, dark);
    lookAndFeel.setColour (juce::ComboBox::backgroundColourId, dark);
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, dark);
    lookAndFeel.setColour (juce::TextButton::buttonColourId, dark);
    lookAndFeel.setColour (juce::ListBox::outlineColourId, juce::Colour (0x1affffff));
    lookAndFeel.setColour (juce::ListBox::backgroundColourId, dark);

    // The typeface changes only when a resource manager exists; the colours above are set either
    // way.
    if (auto* resources = ProcessWide<ResourceManager>::get())
        lookAndFeel.setDefaultSansSerifTypeface (resources->getFont ("AvenirMedium").getTypefacePtr());

    lookAndFeel.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff8d2ce2));
}
} // namespace

void registerHostComponentTypes (ComponentBuilder& builder)
{
    builder.registerType ("InputMeter", createInputMeter);
    builder.registerType ("AudioDeviceSelector", createAudioDeviceSelector);
}

juce::Component* createInputMeter (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object)
{
    auto meter = std::make_unique<VUMeterComponent>();
    meter->metering = true;
    return finish (builder, view, parent, object, std::move (meter));
}

juce::Component* createAudioDeviceSelector (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object)
{
    auto* audio = ProcessWide<AudioManager>::get();

    // The selector works on the audio manager's devices; without one there is nothing to select.
    if (audio == nullptr)
        return nullptr;

    recolourHostingWindow (view);

    // Allows zero to two input channels and exactly two output channels, shows MIDI input and
    // output choices, shows channels as stereo pairs, and does not hide the advanced options
    // behind a button.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (audio->deviceManager, 0, 2, 2, 2, true, true, true, false);
    return finish (builder, view, parent, object, std::move (selector));
}
} // namespace sv
