#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** Makes sure that every event the window system has delivered to the
    program is handled, however it was read.

    JUCE 7.0.5's message loop on Linux handles X events when the X
    connection's descriptor has data. But each window's repaint step (its
    vblank timer) looks for the completion of its last shared-memory blit
    with XCheckTypedWindowEvent, and when the completion is not there yet
    Xlib reads everything the connection holds into its queue: a move or a
    resize of the window that arrived at that moment waits there, unhandled,
    until the next X event for the program arrives. Attached to a window, this
    looks at Xlib's queue at each of the window's vblanks and has JUCE's own X
    event handler dispatch whatever waits there, right after. Elsewhere it
    does nothing. */
class QueuedWindowEvents final
{
public:
    /** Watches from the window's vblanks while this object exists. */
    explicit QueuedWindowEvents (juce::Component& window);
    ~QueuedWindowEvents();

private:
    struct Pimpl;
    std::unique_ptr<Pimpl> pimpl;

    JUCE_DECLARE_NON_COPYABLE (QueuedWindowEvents)
};
} // namespace sv
