#pragma once

#include "host/app/HostServices.h"
#include "toolkit/views/ViewComponent.h"

#include <functional>

namespace sv
{
/** The set-up screen: shows "Getting set up.." or "Please reinstall the
    major update" and a progress bar while the plug-in or the installer is
    downloaded, and starts the installer once it has arrived. Listens to the
    event bus from construction; the host's release removes it from the bus. */
class InitialView final : public ViewComponent,
                          private juce::Timer,
                          private juce::ComponentListener
{
public:
    /** launcher runs when the installer download has finished; the host
        opens the installer and quits. */
    explicit InitialView (std::function<void()> launcher = launchInstaller);

    ~InitialView() override;

    /** Binds the two labels of the description, then resets the view. */
    void viewShown() override;

    /** Hides both labels; the progress bar keeps its visibility. */
    void resetView() override;

    /** Turns the download messages into label and progress-bar visibility,
        then hands every message to the base handling. */
    void actionListenerCallback (const juce::String& message) override;

    /** The component named "reinstall" once shown, when it is a label (not owned). */
    juce::Label* reinstallLabel = nullptr;

    /** The component named "setup" once shown, when it is a label (not owned). */
    juce::Label* setupLabel = nullptr;

private:
    // The bar reads this by reference on the message thread; the download
    // manager's value is written by download threads, so it is copied here
    // rather than shared. Declared before the bar.
    double shownProgress;

public:
    /** Shows the download manager's progress. */
    juce::ProgressBar progressBar;

private:
    /** Copies the download manager's progress for the bar. */
    void timerCallback() override;

    /** Copies the progress only while the bar is shown, as the bar reads it. */
    void componentVisibilityChanged (juce::Component& component) override;

    std::function<void()> launcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InitialView)
};
} // namespace sv
