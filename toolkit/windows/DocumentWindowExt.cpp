#include "toolkit/windows/DocumentWindowExt.h"

#include "toolkit/windows/DocumentWindowLookAndFeel.h"

namespace sv
{
DocumentWindowExt::DocumentWindowExt (const juce::String& name, juce::Colour backgroundColour, Clock clockToUse)
    : juce::DocumentWindow (name, backgroundColour, juce::DocumentWindow::closeButton, false),
      lookAndFeel (std::make_unique<DocumentWindowLookAndFeel>()),
      clock (std::move (clockToUse))
{
    setLookAndFeel (lookAndFeel.get());
}

DocumentWindowExt::~DocumentWindowExt()
{
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
    stopTimer();
}

double DocumentWindowExt::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

void DocumentWindowExt::showWithFade()
{
    // A second show request must not fade a fully shown window out again.
    if (isVisible() && shown && ! isTimerRunning())
        return;

    // The direction stays with `shown`: a window hidden by other means after
    // its fade-in still counts as shown, and this request fades it out.
    setVisible (true);
    setAlpha (0.0f);
    startTimer (fadeIntervalMs);
    fadeStartMs = now();
}

void DocumentWindowExt::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();

    if (auto* content = getContentComponent())
        content->setVisible (isVisible());
}

void DocumentWindowExt::closeButtonPressed()
{
    startTimer (fadeIntervalMs);
    fadeStartMs = now();
}

void DocumentWindowExt::actionListenerCallback (const juce::String&)
{
}

void DocumentWindowExt::timerCallback()
{
    const auto elapsedSeconds = (now() - fadeStartMs) / 1000.0 / (double) fadeSeconds;

    if (shown)
    {
        const auto alpha = (float) (1.0 - elapsedSeconds);
        setAlpha (alpha);

        if (alpha <= 0.0f)
        {
            shown = false;
            setVisible (false);
            stopTimer();
        }
    }
    else
    {
        const auto alpha = (float) elapsedSeconds;
        setAlpha (alpha);

        if (alpha >= 1.0f)
        {
            shown = true;
            stopTimer();
        }
    }
}
} // namespace sv
