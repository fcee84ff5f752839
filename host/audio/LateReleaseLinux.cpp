// Compiled with JUCE_GUI_BASICS_INCLUDE_XHEADERS (host/CMakeLists.txt): JUCE's
// X window system and its Xlib functions.
#include "host/audio/LateRelease.h"

#include "toolkit/core/ProcessWide.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <deque>

#include <fcntl.h>
#include <unistd.h>

namespace sv
{
namespace
{
// JUCE calls the ready descriptors of one round in ascending order: a
// descriptor this high comes after every run-loop descriptor of a plug-in.
constexpr int lateDescriptorFloor = 1000;

// JUCE's embedding queues work with its own address in one place: when it
// handles a ConfigureNotify of the window it holds. It takes a window only
// when it handles a CreateNotify or a ReparentNotify into its host window,
// which its X connection hears of through that window's
// SubstructureNotifyMask. So it lets go of the window it holds, stops hearing
// of windows made or put there and drops that news already read (JUCE uses
// it for nothing else): from here on, whatever the plug-in does with
// windows, it takes none and queues nothing.
void stopTakingWindows (juce::XEmbedComponent& embedding)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    const auto host = (::Window) embedding.getHostWindowID();

    if (display == nullptr || host == 0)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    // The mask JUCE gives its host window, without its children's news.
    x11->xSelectInput (display, host, StructureNotifyMask | FocusChangeMask);
    embedding.removeClient();

    // The server handled the selection before it answers this round trip:
    // whatever it reported under the old one is in Xlib's queue now.
    x11->xSync (display, False);

    // For both, xany.window is the window whose children are reported: the
    // host window (XCreateWindowEvent's parent, XReparentEvent's event).
    XEvent event;

    for (auto type : { CreateNotify, ReparentNotify })
        while (x11->xCheckTypedWindowEvent (display, host, type, &event) == True) {}
}

void stopEmbedding (juce::Component& component)
{
    if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (&component))
        stopTakingWindows (*embedding);

    for (auto* child : component.getChildren())
        stopEmbedding (*child);
}
} // namespace

struct LateRelease::Pimpl
{
    /** What an unload leaves: the editor, then the plug-in in its graph. */
    struct Retired
    {
        // In this order, so that the editor, which refers to the plug-in, goes first.
        std::unique_ptr<juce::AudioProcessorGraph> graph;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    Pimpl()
    {
        int fds[2] { -1, -1 };

        if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return;

        readEnd = ::fcntl (fds[0], F_DUPFD_CLOEXEC, lateDescriptorFloor);
        writeEnd = fds[1];
        ::close (fds[0]);

        if (readEnd >= 0)
            juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { deletePendingGraphs(); });
    }

    ~Pimpl()
    {
        if (readEnd >= 0)
        {
            juce::LinuxEventLoop::unregisterFdCallback (readEnd);
            ::close (readEnd);
        }

        if (writeEnd >= 0)
            ::close (writeEnd);

        awaiting.clear();
        pendingGraphs.clear();
    }

    // JUCE's message queue keeps its order: the deletion runs after all that
    // was queued for the editor before the release, and its embeddings queue
    // nothing after it (stopEmbedding). It also runs before whatever the
    // unload led to is handled, such as the next load: a plug-in's JUCE keeps
    // one attachment to the host's run loop for all editors of its library,
    // and the first editor to go ends it for all. One deletion is posted per
    // release and they run in that order, so each deletes the oldest waiting.
    // (Left unposted or unrun, the editor goes with this object.)
    void add (Retired retired)
    {
        awaiting.push_back (std::move (retired));

        juce::MessageManager::callAsync ([weakThis = juce::WeakReference<Pimpl> (this)]
                                         {
                                             if (weakThis != nullptr)
                                                 weakThis->deleteOldestEditor();
                                         });
    }

    // The editor is deleted here; its graph at the end of the next round, or
    // of this one when an earlier graph is due then.
    void deleteOldestEditor()
    {
        if (awaiting.empty())
            return;

        auto retired = std::move (awaiting.front());
        awaiting.pop_front();
        retired.editor.reset();

        if (retired.graph != nullptr)
        {
            pendingGraphs.push_back (std::move (retired.graph));
            const char byte = 1;
            [[maybe_unused]] auto written = ::write (writeEnd, &byte, 1);
        }
    }

    void deletePendingGraphs()
    {
        char bytes[64];
        while (::read (readEnd, bytes, sizeof (bytes)) > 0) {}

        pendingGraphs.clear();
    }

    int readEnd = -1, writeEnd = -1;
    std::deque<Retired> awaiting;
    std::vector<std::unique_ptr<juce::AudioProcessorGraph>> pendingGraphs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Pimpl)
};

LateRelease::LateRelease() : pimpl (std::make_unique<Pimpl>()) {}
LateRelease::~LateRelease() = default;

void LateRelease::release (std::unique_ptr<juce::AudioProcessorEditor> editor, std::unique_ptr<juce::AudioProcessorGraph> graph)
{
    if (editor != nullptr)
    {
        if (auto* parent = editor->getParentComponent())
            parent->removeChildComponent (editor.get());

        // From here on its embeddings take no window, so queue nothing.
        stopEmbedding (*editor);
    }

    Pimpl::Retired retired { std::move (graph), std::move (editor) };

    if (auto* late = ProcessWide<LateRelease>::get(); late != nullptr && late->pimpl->readEnd >= 0)
        late->pimpl->add (std::move (retired));
}
} // namespace sv
