// Compiled with JUCE_GUI_BASICS_INCLUDE_XHEADERS (tests/CMakeLists.txt): JUCE's
// X window system and its Xlib functions.
#include "tests/support/JuceXEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace sv::test
{
void handleXEventsSentSoFar()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    auto* x11 = juce::X11Symbols::getInstance();

    {
        // A round trip: everything sent before the reply is in Xlib's queue then.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x11->xSync (display, False);
    }

    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11->xConnectionNumber (display));
}
} // namespace sv::test
