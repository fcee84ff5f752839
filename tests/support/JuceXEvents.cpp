// Compiled with JUCE_GUI_BASICS_INCLUDE_XHEADERS (tests/CMakeLists.txt): JUCE's
// X window system and its Xlib functions.
#include "tests/support/JuceXEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace sv::test
{
namespace
{
::Display* jucesDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

void readXEventsSentSoFar()
{
    if (auto* display = jucesDisplay())
    {
        // A round trip: everything sent before the reply is in Xlib's queue then.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSync (display, False);
    }
}

void handleXEventsSentSoFar()
{
    auto* display = jucesDisplay();

    if (display == nullptr)
        return;

    readXEventsSentSoFar();
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
}

bool jucesConnectionWatches (unsigned long window)
{
    auto* display = jucesDisplay();

    if (display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes;
    return juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) window, &attributes) != 0
           && (attributes.your_event_mask & StructureNotifyMask) != 0;
}
} // namespace sv::test
