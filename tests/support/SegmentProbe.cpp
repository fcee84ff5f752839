/*
 * Gives a test read-only access to a named shared-memory segment through Boost.Interprocess, and
 * removes that segment when the probe is destroyed. block() maps lazily: the first call that finds
 * a segment at least as large as RelayMemoryBlock keeps the mapping, and later calls reuse it
 * without looking at the segment again. exists() opens and drops a handle on each call, so it
 * reflects the segment as it is now.
 */
#include "tests/support/SegmentProbe.h"

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <unistd.h>

namespace sv::test
{
namespace bip = boost::interprocess;

struct SegmentProbe::Mapping
{
    bip::mapped_region region;
};

// Process id, a per-process counter and a random number: two probes in one process differ by the
// counter, and concurrent test processes differ by the pid.
juce::String SegmentProbe::uniqueName()
{
    static std::atomic<int> counter { 0 };
    return "sv-test-" + juce::String ((int) ::getpid()) + "-" + juce::String (++counter)
         + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
}

SegmentProbe::SegmentProbe (juce::String name)
    : segmentName (std::move (name))
{
}

SegmentProbe::~SegmentProbe()
{
    // The mapping is dropped before the name is removed; remove reports a missing segment by its
    // return value, which is ignored here.
    mapping.reset();
    bip::shared_memory_object::remove (segmentName.toRawUTF8());
}

bool SegmentProbe::exists() const
{
    try
    {
        bip::shared_memory_object object (bip::open_only, segmentName.toRawUTF8(), bip::read_only);
        return true;
    }
    catch (const bip::interprocess_exception&)
    {
        return false;
    }
}

const RelayMemoryBlock* SegmentProbe::block()
{
    if (mapping == nullptr)
    {
        try
        {
            bip::shared_memory_object object (bip::open_only, segmentName.toRawUTF8(), bip::read_only);
            bip::offset_t size = 0;

            // A segment that is not yet sized (size 0) or is smaller than the block gives null and
            // keeps no mapping, so a later call tries again.
            if (! object.get_size (size) || size < (bip::offset_t) sizeof (RelayMemoryBlock))
                return nullptr;

            auto newMapping = std::make_unique<Mapping>();
            // The region stays mapped after the handle goes out of scope at the end of the try.
            newMapping->region = bip::mapped_region (object, bip::read_only);
            mapping = std::move (newMapping);
        }
        catch (const bip::interprocess_exception&)
        {
            return nullptr;
        }
    }

    return static_cast<const RelayMemoryBlock*> (mapping->region.get_address());
}
} // namespace sv::test
