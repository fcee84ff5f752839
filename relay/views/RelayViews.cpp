/*
 * Creates a MainView only for the name Main and registers it on the event bus before returning it.
 */
#include "relay/views/RelayViews.h"

#include "relay/views/MainView.h"
#include "toolkit/core/EventBus.h"

namespace sv
{
ViewComponent* createView (const juce::String& name)
{
    if (! name.equalsIgnoreCase ("Main"))
        return nullptr;

    auto* view = new MainView();
    EventBus::addListener (view);
    return view;
}
} // namespace sv
