#include "toolkit/views/ViewManager.h"

namespace sv
{
namespace
{
juce::Component* mainContentComponent = nullptr;
} // namespace

void ViewManager::loadAllViews()
{
}

void ViewManager::showView (const juce::String& name)
{
    currentViewName = name;
}

void ViewManager::setMainContentComponent (juce::Component* component) noexcept
{
    mainContentComponent = component;
}

juce::Component* ViewManager::getMainContentComponent() noexcept
{
    return mainContentComponent;
}
} // namespace sv
