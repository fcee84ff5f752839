#include "relay/connection/SvProcessConnection.h"

#include "relay/processor/SonvellaRelayAudioProcessor.h"
#include "relay/threads/Relaxed.h"
#include "relay/threads/RelayLogText.h"

#include "platform/OwnChannels.h"
#include "toolkit/core/ChannelNames.h"
#include "toolkit/core/EventBus.h"

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <string>

namespace sv
{
namespace bip = boost::interprocess;

namespace
{
std::atomic<bool> pipeConnected { false };
} // namespace

SvProcessConnection::SvProcessConnection()
    : juce::InterprocessConnection (true, 0xf2b49e2c)
{
}

SvProcessConnection::~SvProcessConnection()
{
    if (auto* block = sharedBlock(); block != nullptr && block->peerOnline.load (relaxed) == 0)
        bip::shared_memory_object::remove (ChannelNames::relaySegment().toRawUTF8());

    disconnect (-1, Notify::yes);

    // JUCE withdraws the loss it posts for a connection that goes away, so
    // connectionLost never comes: the process must not go on showing a pipe
    // that no relay holds.
    if (connectionOpen)
        pipeConnected.store (false);

    shared.store (nullptr);
    sharedRegion.reset();
}

void SvProcessConnection::createSharedMemory()
{
    if (sharedBlock() != nullptr)
        return;

    try
    {
        // Made for this user alone; one that another account made or that is
        // no shared-memory object is not used: it maps nothing, as a failure.
        bip::shared_memory_object segment;

        if (const auto refusal = platform::openOwnSegment (ChannelNames::relaySegment().toStdString(), segment);
            ! refusal.empty())
        {
            if (owner != nullptr)
                owner->log (RelayLogText::sharedMemoryError + juce::String (refusal));

            return;
        }

        // Cuts a larger object, extends a smaller one with zero bytes.
        segment.truncate ((bip::offset_t) sizeof (RelayMemoryBlock));

        sharedRegion = std::make_unique<bip::mapped_region> (segment, bip::read_write);
        auto* block = static_cast<RelayMemoryBlock*> (sharedRegion->get_address());
        shared.store (block, std::memory_order_release);

        block->relayOnline.store (1, relaxed);

        if (owner != nullptr)
            owner->log (RelayLogText::sharedMemoryCreated);
    }
    catch (const bip::interprocess_exception& error)
    {
        sharedRegion.reset();

        if (owner != nullptr)
            owner->log (RelayLogText::sharedMemoryError + juce::String (error.what()));
    }
}

bool SvProcessConnection::sendText (const juce::String& text)
{
    juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return sendMessage (bytes);
}

void SvProcessConnection::dropPipe()
{
    // Without notification: JUCE would withdraw it anyway once disconnected.
    disconnect (-1, Notify::no);

    juce::MessageManager::callAsync ([weak = juce::WeakReference<SvProcessConnection> (this)]
    {
        if (auto* connection = weak.get())
            connection->connectionLost();
    });
}

bool SvProcessConnection::isPipeConnected() noexcept
{
    return pipeConnected.load();
}

void SvProcessConnection::connectionMade()
{
    connectionOpen = true;
    pipeConnected.store (true);

    if (owner != nullptr && EventBus::exists())
        EventBus::send ("sv_connected~1");
}

void SvProcessConnection::connectionLost()
{
    if (! connectionOpen)
        return;

    connectionOpen = false;

    if (auto* block = sharedBlock(); owner != nullptr && block != nullptr)
    {
        owner->setState (RelayState::Idle);
        block->writePosition.store (0, relaxed);
        block->recording.store (0, relaxed);
    }

    if (owner != nullptr)
        owner->log (RelayLogText::disconnected);

    pipeConnected.store (false);

    if (owner != nullptr && EventBus::exists())
        EventBus::send ("sv_connected~0");
}

void SvProcessConnection::messageReceived (const juce::MemoryBlock& message)
{
    auto* block = sharedBlock();

    if (owner == nullptr || block == nullptr)
        return;

    // The bytes come from another process: decode them from a terminated copy,
    // so that a sequence cut off at the end cannot lead the decoder past it.
    const std::string bytes (static_cast<const char*> (message.getData()), message.getSize());
    const auto text = juce::String::fromUTF8 (bytes.c_str(), (int) bytes.size());

    owner->log (RelayLogText::receivingMessage + text);

    if (text.equalsIgnoreCase ("record_start"))
    {
        owner->setSavedState (owner->getState());
        owner->setState (RelayState::Recording);
        block->writePosition.store (0, relaxed);
        block->readPosition.store (0, relaxed);
        block->recording.store (1, relaxed);
    }
    else if (text.equalsIgnoreCase ("record_end"))
    {
        owner->setState (owner->getSavedState());
        block->writePosition.store (0, relaxed);
        block->readPosition.store (0, relaxed);
        block->recording.store (0, relaxed);
    }
}
} // namespace sv
