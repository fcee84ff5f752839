#include "host/audio/LateRelease.h"

#include "toolkit/core/ProcessWide.h"

#include <fcntl.h>
#include <unistd.h>

namespace sv
{
namespace
{
// JUCE calls the ready descriptors of one round in ascending order: a
// descriptor this high comes after every run-loop descriptor of a plug-in.
constexpr int lateDescriptorFloor = 1000;
} // namespace

struct LateRelease::Pimpl
{
    Pimpl()
    {
        int fds[2] { -1, -1 };

        if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return;

        readEnd = ::fcntl (fds[0], F_DUPFD_CLOEXEC, lateDescriptorFloor);
        writeEnd = fds[1];
        ::close (fds[0]);

        if (readEnd >= 0)
            juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { deletePending(); });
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

        pending.clear();
    }

    void add (std::unique_ptr<juce::AudioProcessorGraph> graph)
    {
        if (readEnd < 0)
            return;

        pending.push_back (std::move (graph));
        const char byte = 1;
        [[maybe_unused]] auto written = ::write (writeEnd, &byte, 1);
    }

    void deletePending()
    {
        char bytes[64];
        while (::read (readEnd, bytes, sizeof (bytes)) > 0) {}

        pending.clear();
    }

    int readEnd = -1, writeEnd = -1;
    std::vector<std::unique_ptr<juce::AudioProcessorGraph>> pending;
};

LateRelease::LateRelease() : pimpl (std::make_unique<Pimpl>()) {}
LateRelease::~LateRelease() = default;

void LateRelease::release (std::unique_ptr<juce::AudioProcessorGraph> graph)
{
    if (auto* late = ProcessWide<LateRelease>::get(); late != nullptr && late->pimpl->readEnd >= 0)
        late->pimpl->add (std::move (graph));
}
} // namespace sv
