// Only Xlib here (its macros, None and Status among them, clash with JUCE's
// names): tests/CMakeLists.txt compiles this source alone.
#include "tests/support/OutsideWindowMove.h"

#include <X11/Xlib.h>

namespace sv::test
{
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
} // namespace sv::test
