/*
 * Drives the set-up screen. A timer copies the download manager's atomic progress into the value
 * the progress bar reads, and it runs only while the bar is visible. Event-bus download messages
 * show or hide the labels and the bar. The labels are looked up only when the view is shown, so
 * messages that arrive earlier change only the bar. The installer-end message runs the launcher
 * after hiding the bar.
 */
#include "host/views/InitialView.h"

#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/downloads/DownloadManager.h"

namespace sv
{
namespace
{
double currentProgress()
{
    // A relaxed load is enough, because only the number itself is needed; without a download
    // manager the progress reads 0.
    if (auto* downloads = ProcessWide<DownloadManager>::get())
        return downloads->progressValue.load (std::memory_order_relaxed);

    return 0.0;
}

juce::Label* labelNamed (const ViewComponent& view, const juce::String& name)
{
    return dynamic_cast<juce::Label*> (view.findComponent (name));
}

void setShown (juce::Component* component, bool visible)
{
    if (component != nullptr)
        component->setVisible (visible);
}
} // namespace

InitialView::InitialView (std::function<void()> launcherToUse)
    : shownProgress (currentProgress()),
      progressBar (shownProgress),
      launcher (std::move (launcherToUse))
{
    EventBus::addListener (this);
    // Listening to the bar itself lets its visibility changes start and stop the copying timer.
    progressBar.addComponentListener (this);

    progressBar.setBounds (40, 230, 295, 22);
    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xFFFD5E9F));
    progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xFF0C0915));
    addChildComponent (progressBar, -1);
}

InitialView::~InitialView()
{
    progressBar.removeComponentListener (this);
}

void InitialView::timerCallback()
{
    shownProgress = currentProgress();
}

void InitialView::componentVisibilityChanged (juce::Component&)
{
    // The bar's own timer runs at this rate while it is visible.
    if (progressBar.isVisible())
    {
        // Copies once straight away so that the newly shown bar does not show a stale value until
        // the first tick.
        timerCallback();
        startTimer (30);
    }
    else
    {
        stopTimer();
    }
}

void InitialView::viewShown()
{
    // Both lookups are repeated at every showing; a missing component, or one that is not a label,
    // leaves the pointer null, and setShown then ignores it.
    setupLabel = labelNamed (*this, "setup");
    reinstallLabel = labelNamed (*this, "reinstall");
    resetView();
}

void InitialView::resetView()
{
    setShown (setupLabel, false);
    setShown (reinstallLabel, false);
}

void InitialView::actionListenerCallback (const juce::String& message)
{
    if (message.equalsIgnoreCase ("download_start"))
    {
        setShown (setupLabel, true);
        progressBar.setVisible (true);
    }
    else if (message.equalsIgnoreCase ("download_end"))
    {
        setShown (setupLabel, false);
        progressBar.setVisible (false);
    }
    else if (message.equalsIgnoreCase ("download_standalone_start"))
    {
        setShown (reinstallLabel, true);
        progressBar.setVisible (true);
    }
    else if (message.equalsIgnoreCase ("download_standlaone_end"))
    {
        setShown (reinstallLabel, false);
        progressBar.setVisible (false);

        // An empty launcher means nothing is started.
        if (launcher)
            launcher();
    }

    // The base handling runs for every message, including the four handled above.
    ViewComponent::actionListenerCallback (message);
}
} // namespace sv
