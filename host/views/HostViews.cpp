#include "host/views/HostViews.h"

#include "host/views/InitialView.h"

namespace sv
{
ViewComponent* createView (const juce::String& name)
{
    if (name.equalsIgnoreCase ("Initial"))
        return new InitialView();

    return nullptr;
}
} // namespace sv
