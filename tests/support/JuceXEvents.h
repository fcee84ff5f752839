#pragma once

namespace sv::test
{
/** Has JUCE handle every event that the X server has sent to JUCE's own X
    connection so far, as its message loop does when the connection has data,
    without running anything else of the loop: what the handlers post waits
    in the message queue. Does nothing without an X connection. */
void handleXEventsSentSoFar();
} // namespace sv::test
