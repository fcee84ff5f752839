// The relay's definition of the toolkit's window class: JUCE's default look,
// a close button only, and no fading: it shows and hides at once.
#include "toolkit/windows/DocumentWindowExt.h"

namespace sv
{
DocumentWindowExt::DocumentWindowExt (const juce::String& name, juce::Colour backgroundColour, Clock clockToUse)
    : juce::DocumentWindow (name, backgroundColour, juce::DocumentWindow::closeButton, false),
      clock (std::move (clockToUse))
{
}

DocumentWindowExt::~DocumentWindowExt()
{
    stopTimer();
}

double DocumentWindowExt::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

void DocumentWindowExt::showWithFade()
{
    setVisible (true);
    shown = true;
}

void DocumentWindowExt::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();

    if (auto* content = getContentComponent())
        content->setVisible (isVisible());
}

void DocumentWindowExt::closeButtonPressed()
{
    setVisible (false);
    shown = false;
}

void DocumentWindowExt::actionListenerCallback (const juce::String&)
{
}

void DocumentWindowExt::timerCallback()
{
    stopTimer();
}
} // namespace sv
