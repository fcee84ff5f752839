// Compiled with JUCE_GUI_BASICS_INCLUDE_XHEADERS (host/CMakeLists.txt): JUCE's
// X window system and its Xlib functions.
#include "host/window/QueuedWindowEvents.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace sv
{
namespace
{
::Display* jucesDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

// Looks at the queue at each vblank (before the repaint step of that vblank,
// which may read more), and dispatches later in the same message-loop round:
// handling the events from inside the peer's own vblank callback could
// delete or replace that peer under it.
struct QueuedWindowEvents::Pimpl final : private juce::AsyncUpdater
{
    explicit Pimpl (juce::Component& window)
        : vblank (&window, [this]
                  {
                      if (eventsWaitInQueue())
                          triggerAsyncUpdate();
                  })
    {
    }

    static bool eventsWaitInQueue()
    {
        auto* display = jucesDisplay();

        if (display == nullptr)
            return false;

        // Counts what Xlib holds already; reads nothing from the connection.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0;
    }

    void handleAsyncUpdate() override
    {
        // JUCE's handler of the X connection dispatches until Xlib's queue is
        // empty, as when the descriptor has data.
        if (auto* display = jucesDisplay())
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
    }

    juce::VBlankAttachment vblank;
};

QueuedWindowEvents::QueuedWindowEvents (juce::Component& window)
    : pimpl (std::make_unique<Pimpl> (window))
{
}

QueuedWindowEvents::~QueuedWindowEvents() = default;
} // namespace sv
