#pragma once

namespace sv::test
{
/** Gives an X window (Xlib's Window: a JUCE peer's native handle on Linux)
    new bounds from an X connection of its own, as a window manager or the
    user does, and returns once the X server has done it. False when the
    display cannot be opened. */
bool setWindowBoundsFromOutside (unsigned long window, int x, int y, int width, int height);

/** The first child of an X window as the X server has it now, seen from an
    X connection of its own; 0 when it has none. */
unsigned long firstChildWindow (unsigned long window);

/** Windows that another program makes inside X windows, and may destroy or
    move out again, from an X connection of its own, as a plug-in does in the
    window its host gives it. Each call returns once the X server has done
    it; the windows that still exist go with this object. */
class OutsideWindows final
{
public:
    OutsideWindows();
    ~OutsideWindows();

    OutsideWindows (const OutsideWindows&) = delete;
    OutsideWindows& operator= (const OutsideWindows&) = delete;

    /** A new window inside parent; 0 when the display cannot be opened. */
    unsigned long makeInside (unsigned long parent);

    /** A new window in the root window, to be put somewhere later; 0 when
        the display cannot be opened. */
    unsigned long makeAtTheRoot();

    /** Puts one of them into another parent. */
    void moveInto (unsigned long window, unsigned long parent);

    /** Destroys one of them. */
    void destroy (unsigned long window);

    /** Moves one of them out of its parent, into the root window. */
    void moveToTheRoot (unsigned long window);

private:
    void* display = nullptr;
};
} // namespace sv::test
