/*
 * Showing the view only resets it, and messages get the base handling.
 */
#include "host/views/ErrorView.h"

namespace sv
{
void ErrorView::viewShown()
{
    resetView();
}

void ErrorView::actionListenerCallback (const juce::String& message)
{
    ViewComponent::actionListenerCallback (message);
}
} // namespace sv
