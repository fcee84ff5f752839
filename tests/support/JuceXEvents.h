#pragma once

namespace sv::test
{
/** Has Xlib read every event that the X server has sent to JUCE's own X
    connection so far into its queue, handling none, as JUCE's repaint step
    may: they wait there until JUCE's X event handler runs. Does nothing
    without an X connection. */
void readXEventsSentSoFar();

/** Has JUCE handle every event that the X server has sent to JUCE's own X
    connection so far, as its message loop does when the connection has data,
    without running anything else of the loop: what the handlers post waits
    in the message queue. Does nothing without an X connection. */
void handleXEventsSentSoFar();

/** True when JUCE's own X connection asks for the structure events of an X
    window (Xlib's Window), as JUCE's embedding does for the window it holds. */
bool jucesConnectionWatches (unsigned long window);
} // namespace sv::test
