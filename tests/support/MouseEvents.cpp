/*
 * Sends synthetic mouse events straight to a component's own callbacks, bypassing the desktop's
 * dispatch, each at the component's local centre with the left button held. click runs enter,
 * down, up and exit in that order, so handlers see each step in turn.
 */
#include "tests/support/MouseEvents.h"

namespace sv::test
{
juce::MouseEvent mouseEventFor (juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // Both positions are the centre, both times are now, and the click count is 1.
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, centre, now, 1, false };
}

// Through Component, where JUCE's mouse callbacks are public.
void hover (juce::Component& target)
{
    target.mouseEnter (mouseEventFor (target));
}

void press (juce::Component& target)
{
    hover (target);
    target.mouseDown (mouseEventFor (target));
}

void release (juce::Component& target)
{
    target.mouseUp (mouseEventFor (target));
}

void leave (juce::Component& target)
{
    target.mouseExit (mouseEventFor (target));
}

void click (juce::Component& target)
{
    press (target);
    release (target);
    leave (target);
}
} // namespace sv::test
