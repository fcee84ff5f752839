/*
 * Sets the manager's window hooks: new window views get a DocumentWindowExt with their name and
 * background, and showing one fades it in.
 */
#include "toolkit/views/FadingViewWindows.h"

#include "toolkit/views/ViewManager.h"
#include "toolkit/windows/DocumentWindowExt.h"

namespace sv
{
void useFadingWindows (ViewManager& manager)
{
    manager.setWindowHooks (
        [] (const juce::String& name, juce::Colour background) -> std::unique_ptr<juce::DocumentWindow>
        {
            return std::make_unique<DocumentWindowExt> (name, background);
        },
        [] (juce::DocumentWindow& window)
        {
            // A window of any other class is made visible at once, without a fade.
            if (auto* fading = dynamic_cast<DocumentWindowExt*> (&window))
                fading->showWithFade();
            else
                window.setVisible (true);
        });
}
} // namespace sv
