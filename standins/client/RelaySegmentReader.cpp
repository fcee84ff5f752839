/*
 * Maps the relay's shared-memory block for this user and reads and writes its fields by name. open
 * creates the object or resizes it to one RelayMemoryBlock and maps it read-write; a non-null
 * block is the open state every method checks. read hands over samples from readPosition up to
 * writePosition, and close unmaps the segment and removes it when relayOnline is clear.
 */
#include "standins/client/RelaySegmentReader.h"

#include "platform/OwnChannels.h"

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

namespace sv::standin
{
namespace bip = boost::interprocess;

// Keeps the Boost region behind a pointer, so the header needs no Boost include.
struct RelaySegmentReader::Mapping
{
    bip::mapped_region region;
};

RelaySegmentReader::RelaySegmentReader() = default;
RelaySegmentReader::~RelaySegmentReader()
{
    close();
}

void RelaySegmentReader::close()
{
    if (! isOpen())
        return;

    // Read now, because block no longer points anywhere valid once the mapping is reset.
    const bool unused = block->relayOnline.load() == 0;
    block = nullptr;
    mapping.reset();

    if (unused)
        bip::shared_memory_object::remove (segmentName.toRawUTF8());
}

juce::String RelaySegmentReader::open (const juce::String& name)
{
    // A second open keeps the first segment and reports success, even for a different name.
    if (isOpen())
        return {};

    try
    {
        // As the relay does: for this user alone, and never another account's.
        bip::shared_memory_object object;

        if (auto refusal = platform::openOwnSegment (name.toStdString(), object); ! refusal.empty())
            return juce::String (refusal);

        bip::offset_t size = 0;

        // Both a new object (size 0) and one of the wrong size are truncated to exactly one
        // RelayMemoryBlock before mapping.
        if (! object.get_size (size) || size != (bip::offset_t) sizeof (RelayMemoryBlock))
            object.truncate ((bip::offset_t) sizeof (RelayMemoryBlock));

        auto newMapping = std::make_unique<Mapping>();
        newMapping->region = bip::mapped_region (object, bip::read_write);
        // Members are assigned only after the mapping succeeded, so an exception thrown earlier
        // leaves the reader closed.
        mapping = std::move (newMapping);
        block = static_cast<RelayMemoryBlock*> (mapping->region.get_address());
        segmentName = name;
    }
    catch (const bip::interprocess_exception& e)
    {
        return e.what();
    }

    return {};
}

bool RelaySegmentReader::set (const juce::String& field, int value)
{
    if (! isOpen())
        return false;

    // Flags accept only 0 or 1, and readPosition accepts 0 to capacity inclusive;
    // set("peerOnline", 2) returns false.
    const bool isFlag = value == 0 || value == 1;

    if (field == "listenRequested" && isFlag)
        block->listenRequested = (std::uint8_t) value;
    else if (field == "peerOnline" && isFlag)
        block->peerOnline = (std::uint8_t) value;
    else if (field == "readPosition" && value >= 0 && value <= RelayMemoryBlock::capacity)
        block->readPosition = value;
    else
        return false;

    return true;
}

int RelaySegmentReader::read (const AudioSink& sink)
{
    if (! isOpen())
        return 0;

    // The segment is shared with another program: never trust its positions.
    const auto writePosition = juce::jlimit (0, RelayMemoryBlock::capacity, (int) block->writePosition.load());
    auto readPosition = juce::jlimit (0, RelayMemoryBlock::capacity, (int) block->readPosition.load());

    // The relay started over. For example, with read at 400 and write at 100, reading restarts at
    // 0 and hands over 100 samples.
    if (writePosition < readPosition)
        readPosition = 0;

    const auto count = writePosition - readPosition;

    if (count > 0)
    {
        sink (block->left + readPosition, block->right + readPosition, count);
        // readPosition moves to the clamped write position only after the sink has used the
        // samples.
        block->readPosition = writePosition;
    }

    return count;
}

int RelaySegmentReader::get (const juce::String& field) const
{
    if (! isOpen())
        return -1;

    if (field == "writePosition")   return block->writePosition.load();
    if (field == "readPosition")    return block->readPosition.load();
    if (field == "relayStreaming")  return block->relayStreaming.load();
    if (field == "listenRequested") return block->listenRequested.load();
    if (field == "peerOnline")      return block->peerOnline.load();
    if (field == "relayOnline")     return block->relayOnline.load();
    if (field == "recording")       return block->recording.load();
    return -1;
}
} // namespace sv::standin
