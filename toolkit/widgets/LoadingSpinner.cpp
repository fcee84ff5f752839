/*
 * A component that draws the default look-and-feel's spinning-wait animation over its whole area
 * in one colour, and repaints on each tick of its own timer to move to the next frame.
 * createLoadingSpinner places it, reads its name and colour from the common properties and adds it
 * to the parent or the view.
 */
#include "toolkit/widgets/LoadingSpinner.h"

#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/components/DescriptionValues.h"

namespace sv
{
LoadingSpinner::LoadingSpinner() = default;

LoadingSpinner::~LoadingSpinner()
{
    stopTimer();
}

void LoadingSpinner::paint (juce::Graphics& g)
{
    // The default look-and-feel draws the frame, not the component's own.
    juce::LookAndFeel::getDefaultLookAndFeel().drawSpinningWaitAnimation (g, colour, 0, 0, getWidth(), getHeight());
}

void LoadingSpinner::timerCallback()
{
    repaint();
}

void LoadingSpinner::actionListenerCallback (const juce::String&)
{
}

juce::Component* createLoadingSpinner (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object)
{
    if (object == nullptr)
        return nullptr;

    auto spinner = std::make_unique<LoadingSpinner>();
    ComponentBuilder::placeComponent (object, spinner.get(), view);

    ComponentSpec spec;
    builder.parseCommonProperties (spec, spinner.get(), view, object);
    spinner->setName (spec.fullName);
    spinner->colour = withOpacity (spec.colour, spec.colourGiven, spec.colourOpacity);

    return ComponentBuilder::addToView (view, parent, std::move (spinner), false);
}
} // namespace sv
