#pragma once

#include "tests/support/ProgramRunner.h"

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

// Xlib's macros (None, Bool, ...) break the test framework's headers: only
// its types, by their plain names, are used here.
struct _XDisplay;

namespace sv::test
{
/** An X display of the test's own with two monitors side by side, and what
    a test reads from it about the host's windows.

    JUCE 7.0.5 reads the monitors on Linux from RandR outputs (only when a
    window manager has published _NET_WORKAREA), else from Xinerama. Xvfb
    has one RandR output, ignores `xrandr --setmonitor` and stacks its
    Xinerama screens at (0, 0); Xephyr with +xinerama places its screens side
    by side. So this runs Xephyr, nested in the test's Xvfb, with two heads:
    head 0 (the primary) at (0, 0) and head 1 at (headWidth, 0), scale 1, so
    logical and physical corners agree.

    With no window manager, the display interns the atoms that one would
    (JUCE only sets window states and close protocols whose atoms exist). */
class TwoHeadDisplay final
{
public:
    static constexpr int headWidth = 1024, headHeight = 768;

    /** An X window id (Xlib's Window). */
    using Window = unsigned long;

    TwoHeadDisplay();
    ~TwoHeadDisplay();

    /** True once the nested server answers. */
    bool isRunning() const noexcept { return display != nullptr; }

    /** What the nested server and its settings manager printed: why they did not start. */
    juce::String serverOutput() { return server.output() + settings.output(); }

    /** ":N", the value of DISPLAY for the programs on it. */
    juce::String name() const { return displayName; }

    /** The mapped top-level window of that process whose title starts with
        the prefix; 0 when there is none. */
    Window findWindow (int processId, const juce::String& titlePrefix);

    /** Position (root coordinates) and size of a window; empty when it is gone. */
    juce::Rectangle<int> boundsOf (Window window);

    juce::String titleOf (Window window);

    /** True when the window's _NET_WM_STATE holds _NET_WM_STATE_ABOVE. */
    bool isAbove (Window window);

    /** The colour of one pixel of the screen (root coordinates). */
    juce::Colour pixelAt (juce::Point<int> screenPoint);

    /** Moves a window as a window manager would. */
    void moveWindow (Window window, juce::Point<int> topLeft);

    /** Moves a window through these places in one go, as a drag does: the
        moves reach the X server together, however busy this process is. */
    void moveWindowThrough (Window window, std::initializer_list<juce::Point<int>> places);

    /** Moves and resizes a window as a window manager would. */
    void setWindowBounds (Window window, juce::Rectangle<int> bounds);

    /** Asks a window to close as a window manager's close button does. */
    void requestClose (Window window);

private:
    ProgramRunner server;
    ProgramRunner settings; // the XSETTINGS manager
    juce::String displayName;
    _XDisplay* display = nullptr;
};
} // namespace sv::test
