#include "tests/host/system/TwoHeadDisplay.h"

#include "tests/support/ProgramWait.h"
#include "tests/support/TestEnvironment.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>

namespace sv::test
{
namespace
{
int lenientErrorHandler (::Display*, XErrorEvent*)
{
    // A window may vanish between two requests (the host recreates its
    // window when always-on-top changes): the read just finds nothing.
    return 0;
}

bool propertyOf (::Display* display, ::Window window, const char* name, Atom type, std::vector<unsigned long>& values)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;

    if (XGetWindowProperty (display, window, XInternAtom (display, name, False), 0, 64, False, type,
                            &actualType, &format, &count, &remaining, &data) != Success || data == nullptr)
        return false;

    auto* longs = reinterpret_cast<unsigned long*> (data);
    values.assign (longs, longs + count);
    XFree (data);
    return format == 32;
}
} // namespace

TwoHeadDisplay::TwoHeadDisplay()
{
    XSetErrorHandler (lenientErrorHandler);

    const auto size = juce::String (headWidth) + "x" + juce::String (headHeight);

    // The server takes a free display number itself (the one whose socket it
    // can bind) and writes it once it accepts clients. A number chosen here
    // could be chosen by another test process at the same moment: the second
    // server then fails, and this test and its programs would run on the
    // other test's server, broken when that test ends.
    const auto folder = makeTempFolder ("xephyr");
    const auto numberFile = folder.getChildFile ("display");
    juce::StringPairArray environment;
    environment.set ("SV_XEPHYR_DISPLAY_FILE", numberFile.getFullPathName());

    if (! server.start ("/bin/sh", { "-c", "exec /usr/bin/Xephyr -displayfd 3 \"$@\" 3>\"$SV_XEPHYR_DISPLAY_FILE\"", "Xephyr",
                                     "+xinerama", "-screen", size, "-screen", size, "-ac", "-br", "-noreset", "-nolisten", "tcp" },
                        environment))
        return;

    // Sixteen of these starting at once on a loaded machine took over a minute.
    runUntil ([&] { return numberFile.loadFileAsString().containsChar ('\n'); }, server);

    const auto number = numberFile.loadFileAsString().trim();

    if (number.isEmpty() || ! number.containsOnly ("0123456789") || ! server.isRunning())
        return;

    displayName = ":" + number;

    // As on the test's own display: JUCE reads the theme and the scale factor
    // here instead of forking dconf and gsettings from the sanitized host,
    // where such a child can hang before its exec.
    const auto settingsFile = folder.getChildFile ("xsettings");
    settingsFile.replaceWithText ("Net/ThemeName \"Adwaita\"\nGdk/WindowScalingFactor 1\n");
    juce::StringPairArray settingsEnvironment;
    settingsEnvironment.set ("DISPLAY", displayName);

    if (! settings.start ("/usr/bin/xsettingsd", { "-c", settingsFile.getFullPathName() }, settingsEnvironment)
        || ! runUntil ([this] { return settings.output().contains ("Took ownership"); }, settings))
        return;

    display = XOpenDisplay (displayName.toRawUTF8());

    if (display == nullptr)
        return;

    for (auto* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE", "_NET_WM_NAME" })
        XInternAtom (display, atom, False);

    XSync (display, False);
}

TwoHeadDisplay::~TwoHeadDisplay()
{
    if (display != nullptr)
        XCloseDisplay (display);

    if (settings.isRunning())
    {
        settings.signal (SIGTERM);
        settings.waitForExit();
    }

    if (server.isRunning())
    {
        server.signal (SIGTERM);
        server.waitForExit();
    }
}

TwoHeadDisplay::Window TwoHeadDisplay::findWindow (int processId, const juce::String& titlePrefix)
{
    ::Window root = DefaultRootWindow (display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;

    if (XQueryTree (display, root, &root, &parent, &children, &count) == 0)
        return 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes {};
        std::vector<unsigned long> pid;

        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && propertyOf (display, children[i], "_NET_WM_PID", XA_CARDINAL, pid) && ! pid.empty()
            && (int) pid[0] == processId && titleOf (children[i]).startsWith (titlePrefix))
            found = children[i];
    }

    XFree (children);
    return found;
}

juce::Rectangle<int> TwoHeadDisplay::boundsOf (Window window)
{
    XWindowAttributes attributes {};
    ::Window child = 0;
    int x = 0, y = 0;

    if (XGetWindowAttributes (display, window, &attributes) == 0
        || ! XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child))
        return {};

    return { x, y, attributes.width, attributes.height };
}

juce::String TwoHeadDisplay::titleOf (Window window)
{
    XTextProperty text {};

    if (XGetWMName (display, window, &text) == 0 || text.value == nullptr)
        return {};

    juce::String title (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (text.value)), (size_t) text.nitems);
    XFree (text.value);
    return title;
}

bool TwoHeadDisplay::isAbove (Window window)
{
    std::vector<unsigned long> states;
    const auto above = XInternAtom (display, "_NET_WM_STATE_ABOVE", False);

    return propertyOf (display, window, "_NET_WM_STATE", XA_ATOM, states)
        && std::find (states.begin(), states.end(), above) != states.end();
}

juce::Colour TwoHeadDisplay::pixelAt (juce::Point<int> screenPoint)
{
    auto* image = XGetImage (display, DefaultRootWindow (display), screenPoint.x, screenPoint.y, 1, 1, AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    const auto pixel = XGetPixel (image, 0, 0);
    XDestroyImage (image);
    return juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff), (juce::uint8) (pixel & 0xff));
}

void TwoHeadDisplay::moveWindow (Window window, juce::Point<int> topLeft)
{
    moveWindowThrough (window, { topLeft });
}

void TwoHeadDisplay::moveWindowThrough (Window window, std::initializer_list<juce::Point<int>> places)
{
    for (auto place : places)
        XMoveWindow (display, window, place.x, place.y);

    XSync (display, False);
}

void TwoHeadDisplay::setWindowBounds (Window window, juce::Rectangle<int> bounds)
{
    XMoveResizeWindow (display, window, bounds.getX(), bounds.getY(), (unsigned int) bounds.getWidth(), (unsigned int) bounds.getHeight());
    XSync (display, False);
}

void TwoHeadDisplay::requestClose (Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XSync (display, False);
}
} // namespace sv::test
