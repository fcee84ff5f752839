#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace sv
{
/** The window of a view whose description's type is not "Main".

    A dark document window with a close button only. It is created hidden;
    showWithFade() fades it in over 0.135 s, and the close button fades it out
    and hides it. It is never deleted on close: the view manager keeps it and
    shows it again on request.

    The host and the relay each link their own definition of this class; the
    host's draws its title bar with DocumentWindowLookAndFeel and fades. */
class DocumentWindowExt : public juce::DocumentWindow,
                          public juce::ActionListener,
                          public juce::Timer
{
public:
    /** Source of the fade's millisecond clock; tests pass their own. */
    using Clock = std::function<double()>;

    /** Length of one fade in seconds. */
    static constexpr float fadeSeconds = 0.135f;

    /** Period of the fade's steps in milliseconds. */
    static constexpr int fadeIntervalMs = 16;

    /** A hidden window (off the desktop until shown) with that title and background colour,
        a close button only and its own look-and-feel. */
    DocumentWindowExt (const juce::String& name, juce::Colour backgroundColour, Clock clock = {});
    ~DocumentWindowExt() override;

    /** Makes the window visible at alpha 0 and starts a fade, whose direction
        follows isShown(): a fade-in, or, for a window that counts as shown
        (its fade-out running, or hidden by other means), a fade-out. A
        visible window that is fully shown is left as it is. */
    void showWithFade();

    /** True once a fade-in has completed, false again once a fade-out has. */
    bool isShown() const noexcept { return shown; }

    /** When the current fade started, in the clock's milliseconds. */
    double getFadeStartMs() const noexcept { return fadeStartMs; }

    /** Puts the window on the desktop to show it and takes it off when hidden.
        Defined here because the relay has its own definition of this class. */
    void setVisible (bool shouldBeVisible) override
    {
        // A hidden window keeps no peer: a peer's display timer ticks whether
        // or not the window can be seen, waking the program while nothing moves.
        if (shouldBeVisible && ! isOnDesktop())
            addToDesktop();

        juce::DocumentWindow::setVisible (shouldBeVisible);

        if (! shouldBeVisible && isOnDesktop())
            removeFromDesktop();
    }

    /** Keeps the content's visibility in step with the window's. */
    void visibilityChanged() override;

    /** Starts the fade-out (or, while a fade-in runs, restarts the fade-in). */
    void closeButtonPressed() override;

    /** Nothing: no window listens to the event bus. */
    void actionListenerCallback (const juce::String& message) override;

    /** One step of the running fade. */
    void timerCallback() override;

private:
    double now() const;

    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    Clock clock;
    double fadeStartMs = 0.0;
    bool shown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DocumentWindowExt)
};
} // namespace sv
