// The relay's segment through Boost.Interprocess on Windows: this process
// writes as the relay does, the collaboration client's reader in another
// process (ChildModes "segment-client") asks to listen and reads it.
#include "relay/connection/RelayMemoryBlock.h"
#include "tests/windows/ChildModes.h"

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <gtest/gtest.h>

namespace bip = boost::interprocess;

TEST (RelaySegmentWindowsTest, TheClientInAnotherProcessReadsWhatTheRelayWrote)
{
    const auto name = ("sv-win-test-segment-" + juce::String::toHexString (juce::Random().nextInt64())).toStdString();
    bip::shared_memory_object::remove (name.c_str());

    bip::shared_memory_object segment (bip::create_only, name.c_str(), bip::read_write);
    segment.truncate (sizeof (sv::RelayMemoryBlock));
    bip::mapped_region region (segment, bip::read_write);
    auto* block = new (region.get_address()) sv::RelayMemoryBlock {};
    block->relayOnline = 1;

    constexpr int samples = 1000;
    auto client = sv::test::ChildModes::start ({ "segment-client", juce::String (name), juce::String (samples) });
    ASSERT_NE (client, nullptr);

    // The client's request shows here, in the relay's mapping.
    for (int i = 0; i < 6000 && block->listenRequested.load() == 0; ++i)
        juce::Thread::sleep (10);
    ASSERT_EQ (block->listenRequested.load(), 1);
    EXPECT_EQ (block->peerOnline.load(), 1);

    for (int s = 0; s < samples; ++s)
    {
        block->left[s] = 1.0f;
        block->right[s] = 0.5f;
    }
    block->relayStreaming = 1;
    block->writePosition = samples;

    const auto output = client->readAllProcessOutput();
    EXPECT_TRUE (output.contains ("read 1000 sum 500.0")) << output;
    EXPECT_EQ (client->getExitCode(), 0u);
    EXPECT_EQ (block->readPosition.load(), samples);

    bip::shared_memory_object::remove (name.c_str());
}
