#pragma once

#include "toolkit/views/ViewComponent.h"

namespace sv
{
/** "Failed to load": tells the user that the collaboration-client plug-in
    could not be loaded and offers to open the install folder. Receives no
    event-bus messages. */
class ErrorView final : public ViewComponent
{
public:
    ErrorView() = default;

    /** Resets the view. */
    void viewShown() override;

    /** Nothing in this view changes. */
    void resetView() override {}

    /** The base handling only. */
    void actionListenerCallback (const juce::String& message) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ErrorView)
};
} // namespace sv
