#pragma once

#include "toolkit/views/ViewComponent.h"

namespace sv
{
/** The relay's "Main" view: the logo, a connection indicator (the
    "CheckCircle" icon and the "ConnectionStatus" label) and a note that the
    work happens in the standalone application. The indicator follows the
    process-wide pipe state whenever the view is shown and whenever the event
    bus carries "sv_connected~...". */
class MainView final : public ViewComponent
{
public:
    MainView();
    ~MainView() override;

    /** Does nothing: the view keeps its described layout. */
    void resized() override;

    /** Binds the icon and the label of the description, then refreshes them. */
    void viewShown() override;

    /** Shows the pipe's state on the indicator. */
    void resetView() override;

    /** Refreshes the indicator on "sv_connected~..." (any case); ignores
        everything else, the lock messages too. */
    void actionListenerCallback (const juce::String& message) override;

    /** The "CheckCircle" item once shown, or null (not owned). */
    SvgItem* statusIcon = nullptr;

    /** The "ConnectionStatus" component once shown, when it is a label (not owned). */
    juce::Label* statusLabel = nullptr;

    /** The indicator's colours. */
    static inline const juce::Colour connectedColour { 0xff04c564 };
    static inline const juce::Colour disconnectedColour { 0xffadadad };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainView)
};
} // namespace sv
