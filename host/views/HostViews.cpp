/*
 * Maps a view name to a newly allocated host view, matching three names without regard to case and
 * returning null for any other name.
 */
#include "host/views/HostViews.h"

#include "host/views/AudioSettingsView.h"
#include "host/views/ErrorView.h"
#include "host/views/InitialView.h"

namespace sv
{
ViewComponent* createView (const juce::String& name)
{
    if (name.equalsIgnoreCase ("Audio Settings"))
        return new AudioSettingsView();

    if (name.equalsIgnoreCase ("Initial"))
        return new InitialView();

    if (name.equalsIgnoreCase ("Failed to load"))
        return new ErrorView();

    return nullptr;
}
} // namespace sv
