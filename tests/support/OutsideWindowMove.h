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

/** A window that another program makes inside an X window, from an X
    connection of its own, as a plug-in does in the window its host gives it.
    It exists once constructed and goes with this object. */
class OutsideChildWindow final
{
public:
    explicit OutsideChildWindow (unsigned long parent);
    ~OutsideChildWindow();

    OutsideChildWindow (const OutsideChildWindow&) = delete;
    OutsideChildWindow& operator= (const OutsideChildWindow&) = delete;

    /** The window; 0 when the display cannot be opened. */
    unsigned long id() const { return window; }

private:
    void* display = nullptr;
    unsigned long window = 0;
};
} // namespace sv::test
