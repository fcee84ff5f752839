#pragma once

namespace sv::test
{
/** Gives an X window (Xlib's Window: a JUCE peer's native handle on Linux)
    new bounds from an X connection of its own, as a window manager or the
    user does, and returns once the X server has done it. False when the
    display cannot be opened. */
bool setWindowBoundsFromOutside (unsigned long window, int x, int y, int width, int height);
} // namespace sv::test
