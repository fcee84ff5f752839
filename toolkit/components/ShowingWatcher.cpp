/*
 * Watches the component through JUCE's movement watcher and keeps the callback.
 */
#include "toolkit/components/ShowingWatcher.h"

namespace sv
{
ShowingWatcher::ShowingWatcher (juce::Component& component, std::function<void()> onChangeToUse)
    : juce::ComponentMovementWatcher (&component), onChange (std::move (onChangeToUse))
{
}
} // namespace sv
