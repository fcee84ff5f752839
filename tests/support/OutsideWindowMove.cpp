// Only Xlib here (its macros, None and Status among them, clash with JUCE's
// names): tests/CMakeLists.txt compiles this source alone.
#include "tests/support/OutsideWindowMove.h"

#include <X11/Xlib.h>

namespace sv::test
{
// Opens a short-lived connection of its own, so the request comes from a client other than JUCE's.
// XSync makes the server carry it out before the connection closes.
bool setWindowBoundsFromOutside (unsigned long window, int x, int y, int width, int height)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XMoveResizeWindow (display, (Window) window, x, y, (unsigned int) width, (unsigned int) height);
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}

unsigned long firstChildWindow (unsigned long window)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return 0;

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    unsigned long first = 0;

    // XQueryTree lists children from bottom to top in stacking order, so the first is the lowest.
    // A failed query or no children leaves 0.
    if (XQueryTree (display, (Window) window, &root, &parent, &children, &count) != 0 && count > 0)
        first = children[0];

    if (children != nullptr)
        XFree (children);

    XCloseDisplay (display);
    return first;
}

// One connection serves the object's whole life: windows made through it last until it closes.
OutsideWindows::OutsideWindows() : display (XOpenDisplay (nullptr)) {}

OutsideWindows::~OutsideWindows()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display)); // destroys the windows
}

unsigned long OutsideWindows::makeInside (unsigned long parent)
{
    if (display == nullptr)
        return 0;

    auto* connection = static_cast<Display*> (display);
    // Makes a 40 by 30 window at the parent's origin with no border. It is left unmapped.
    auto window = XCreateSimpleWindow (connection, (Window) parent, 0, 0, 40, 30, 0, 0, 0);
    XSync (connection, False);
    return window;
}

unsigned long OutsideWindows::makeAtTheRoot()
{
    // The parent is the root of this connection's default screen.
    return display != nullptr ? makeInside (DefaultRootWindow (static_cast<Display*> (display))) : 0;
}

void OutsideWindows::moveInto (unsigned long window, unsigned long parent)
{
    if (auto* connection = static_cast<Display*> (display))
    {
        // The window lands at 0,0 in its new parent.
        XReparentWindow (connection, (Window) window, (Window) parent, 0, 0);
        XSync (connection, False);
    }
}

void OutsideWindows::destroy (unsigned long window)
{
    if (auto* connection = static_cast<Display*> (display))
    {
        XDestroyWindow (connection, (Window) window);
        XSync (connection, False);
    }
}

void OutsideWindows::moveToTheRoot (unsigned long window)
{
    // With no display, the window is left where it is.
    if (auto* connection = static_cast<Display*> (display))
        moveInto (window, DefaultRootWindow (connection));
}
} // namespace sv::test
