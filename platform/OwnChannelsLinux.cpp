#include "platform/OwnChannels.h"

#include "platform/OwnObjectsLinux.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace sv::platform
{
namespace bip = boost::interprocess;

namespace
{
constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

std::string quoted (const std::string& text)
{
    return "\"" + text + "\"";
}

/** The checked FIFOs, held by descriptors that neither read nor write, and a
    private folder of links through /proc/self/fd to exactly those FIFOs: JUCE
    opens its pipe by name, and a name in /tmp could be swapped between the
    check and the open; the links cannot. */
class FifoPair final : public OwnPipe
{
public:
    FifoPair (int inDescriptor, int outDescriptor, std::string checkedBase)
        : descriptors { inDescriptor, outDescriptor }, base (std::move (checkedBase))
    {
        char folderTemplate[] = "/tmp/sv-pipe-XXXXXX";

        if (::mkdtemp (folderTemplate) == nullptr)
            return;

        folder = folderTemplate;

        for (int i = 0; i < 2; ++i)
        {
            const auto target = "/proc/self/fd/" + std::to_string (descriptors[i]);

            if (::symlink (target.c_str(), linkPath (i).c_str()) != 0)
                return;
        }

        linked = true;
    }

    ~FifoPair() override
    {
        if (! folder.empty())
        {
            for (int i = 0; i < 2; ++i)
                ::unlink (linkPath (i).c_str());

            ::rmdir (folder.c_str());
        }

        for (auto descriptor : descriptors)
            ::close (descriptor);
    }

    // Without /proc (or a writable /tmp), the checked names themselves.
    std::string connectName() const override { return linked ? folder + "/pipe" : base; }

private:
    std::string linkPath (int index) const { return folder + (index == 0 ? "/pipe_in" : "/pipe_out"); }

    int descriptors[2];
    std::string base, folder;
    bool linked = false;
};
} // namespace

std::string openOwnSegment (const std::string& name, bip::shared_memory_object& segment)
{
    // The library sets the mode with fchmod after creating, so no umask widens it.
    bip::shared_memory_object object (bip::open_or_create, name.c_str(), bip::read_write, bip::permissions (ownerOnly));

    // Asked of the opened object itself, so what is checked is what would be mapped.
    struct stat info {};

    if (::fstat (object.get_mapping_handle().handle, &info) != 0)
        return quoted (name) + " cannot be examined: " + std::strerror (errno);

    if (! S_ISREG (info.st_mode))
        return quoted (name) + " is not a shared-memory object";

    if (info.st_uid != ::geteuid())
        return quoted (name) + belongsToAnotherAccount (info.st_uid);

    // Ours, but left open to others (made before segments were kept private).
    if (auto refusal = limitToOwner (object.get_mapping_handle().handle, quoted (name)); ! refusal.empty())
        return refusal;

    segment.swap (object);
    return {};
}

PipeCheck checkOwnPipe (const std::string& pipeName)
{
    // Where JUCE places the FIFOs: absolute names are paths, others live in /tmp.
    const auto base = ! pipeName.empty() && pipeName.front() == '/' ? pipeName : "/tmp/" + pipeName;
    int descriptors[2] = { -1, -1 };
    PipeCheck check;

    auto closeAll = [&descriptors]
    {
        for (auto& descriptor : descriptors)
            if (descriptor >= 0)
                ::close (std::exchange (descriptor, -1));
    };

    const char* suffixes[] = { "_in", "_out" };

    for (int i = 0; i < 2; ++i)
    {
        const auto path = base + suffixes[i];
        descriptors[i] = openOwnFifo (path, check.refusal);

        // A client made with JUCE leaves its FIFOs open to every account,
        // which could then read or speak for either side: ours to narrow.
        if (descriptors[i] >= 0)
            check.refusal = limitToOwner (descriptors[i], path);

        if (descriptors[i] < 0 || ! check.refusal.empty())
        {
            closeAll();
            return check;
        }
    }

    check.pipe = std::make_unique<FifoPair> (descriptors[0], descriptors[1], base);
    return check;
}
} // namespace sv::platform
