// Compiled with JUCE_GUI_BASICS_INCLUDE_XHEADERS (host/CMakeLists.txt): JUCE's
// X window system and its Xlib functions.
#include "host/audio/LateRelease.h"

#include "toolkit/core/ProcessWide.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <algorithm>
#include <cstdint>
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

// JUCE's embedding asks its X connection for the structure events of the
// window it holds, and of no other window inside its host window; it drops
// them when it lets go. So the X server tells whether it holds one, as long
// as that window stays inside the host window: the plug-in keeps its own
// there until its view is removed, when the editor is deleted.
bool holdsAWindow (juce::XEmbedComponent& embedding)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool watched = false;

    if (x11->xQueryTree (display, (::Window) embedding.getHostWindowID(), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && ! watched; ++i)
        {
            XWindowAttributes attributes;
            watched = x11->xGetWindowAttributes (display, children[i], &attributes) != 0
                      && (attributes.your_event_mask & StructureNotifyMask) != 0;
        }
    }

    if (children != nullptr)
        x11->xFree (children);

    return watched;
}

// JUCE queues its answer to a resize of the plug-in's window only while an
// embedding holds that window. Lets go of it; true when an embedding held one.
bool stopEmbedding (juce::Component& component)
{
    bool held = false;

    if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (&component))
    {
        held = holdsAWindow (*embedding);
        embedding->removeClient();
    }

    for (auto* child : component.getChildren())
        held = stopEmbedding (*child) || held;

    return held;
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

        // Of the one posted deletion that may delete these.
        std::uint64_t ticket = 0;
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

    void add (Retired retired)
    {
        awaiting.push_back (std::move (retired));
        postDeletion (awaiting.back());
    }

    // JUCE's message queue keeps its order: this runs after everything queued
    // for the editor so far. It also runs before whatever the unload led to
    // is handled, such as the next load: a plug-in's JUCE keeps one
    // attachment to the host's run loop for all editors of its library, and
    // the first editor to go ends it for all. (Left unposted or unrun, the
    // editor goes with this object.)
    void postDeletion (Retired& retired)
    {
        retired.ticket = ++lastTicket;

        juce::MessageManager::callAsync ([weakThis = juce::WeakReference<Pimpl> (this), ticket = retired.ticket]
                                         {
                                             if (weakThis != nullptr)
                                                 weakThis->deleteEditor (ticket);
                                         });
    }

    // Unloaded editors are deleted here; their graphs at the end of the next
    // round, or of this one when an earlier graph is due then.
    void deleteEditor (std::uint64_t ticket)
    {
        auto found = std::find_if (awaiting.begin(), awaiting.end(),
                                   [ticket] (const Retired& r) { return r.ticket == ticket; });

        if (found == awaiting.end())
            return;

        // JUCE's embedding queues work with its own address in one place: when
        // it handles a ConfigureNotify of the window it holds. Once it has let
        // go, it takes a window again only by handling a CreateNotify or a
        // ReparentNotify into its host window (read before the release,
        // handled since), and keeps one until told to let go. So an embedding
        // that holds none now has held none since the last post, and all it
        // queued before that post has run: the editor can go. One that holds
        // a window lets go and is deleted behind what it queued meanwhile.
        // Each further post needs another window put into the host window and
        // taken; the plug-in puts in one, when attached. The next load makes
        // its editor three posts after its first message (its async update,
        // the instance's creation, the bus), each posted as the one before
        // runs: posted before that message, this stays ahead even when posted
        // again three times.
        if (found->editor != nullptr && stopEmbedding (*found->editor))
        {
            postDeletion (*found);
            return;
        }

        auto retired = std::move (*found);
        awaiting.erase (found);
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
    std::uint64_t lastTicket = 0;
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

        stopEmbedding (*editor);
    }

    Pimpl::Retired retired { std::move (graph), std::move (editor) };

    if (auto* late = ProcessWide<LateRelease>::get(); late != nullptr && late->pimpl->readEnd >= 0)
        late->pimpl->add (std::move (retired));
}
} // namespace sv
