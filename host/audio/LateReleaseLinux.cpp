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

// JUCE queues its answer to a resize of the plug-in's window only while an
// embedding holds that window: without one, nothing new is queued for it.
void stopEmbedding (juce::Component& component)
{
    if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (&component))
        embedding->removeClient();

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

        awaitingQueue.clear();
        pendingGraphs.clear();
    }

    void add (Retired retired)
    {
        awaitingQueue.push_back (std::move (retired));

        // JUCE's message queue keeps its order: this runs after everything
        // queued for the editor so far, and nothing can queue more, as its
        // embedding let go of the plug-in's window at the release. It also
        // runs before whatever the unload led to is handled, such as the next
        // load: a plug-in's JUCE keeps one attachment to the host's run loop
        // for all editors of its library, and the first editor to go ends it
        // for all. (Left unposted or unrun, the editor goes with
        // this object.)
        juce::MessageManager::callAsync ([weakThis = juce::WeakReference<Pimpl> (this)]
                                         {
                                             if (weakThis != nullptr)
                                                 weakThis->deleteOldestEditor();
                                         });
    }

    // Unloaded editors are deleted here; their graphs at the end of the next
    // round, or of this one when an earlier graph is due then.
    void deleteOldestEditor()
    {
        if (awaitingQueue.empty())
            return;

        auto retired = std::move (awaitingQueue.front());
        awaitingQueue.pop_front();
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
    std::deque<Retired> awaitingQueue;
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
