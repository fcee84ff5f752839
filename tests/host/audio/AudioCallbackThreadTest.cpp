// The audio thread reads what the message thread writes (the input switch,
// the "MonoInput" flag, new flags that reshape the flag map) without a lock.
#include "tests/host/audio/AudioTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/core/StateStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace sv
{
namespace
{
using AudioCallbackThreadTest = test::AudioHostFixture;

TEST_F (AudioCallbackThreadTest, BlocksRunWhileTheMessageThreadChangesTheSwitches)
{
    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (bus->waitFor ("failed_to_load_sv"));

    std::atomic<bool> done { false };
    std::atomic<int> badBlocks { 0 }, blocks { 0 };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> input (2, 256), output;
        test::fillTestSignal (input, 0);

        while (! done)
        {
            device->renderBlock (input, output);

            // Either the input, silence or channel 0 on both: never anything else.
            for (int s = 0; s < output.getNumSamples(); ++s)
            {
                const auto left = output.getSample (0, s), right = output.getSample (1, s);
                const bool plausible = (left == input.getSample (0, s) || left == 0.0f)
                                    && (right == input.getSample (1, s) || right == input.getSample (0, s) || right == 0.0f);
                badBlocks += plausible ? 0 : 1;
            }

            ++blocks;
        }
    });

    for (int i = 0; i < 300; ++i)
    {
        StateStore::setFlag ("MonoInput", i % 2 == 0);
        StateStore::setFlag ("SomeOtherFlag" + juce::String (i), true);
        audio().inputEnabled = i % 3 != 0;
        test::runUntil ([] { return false; }, 1);
    }

    done = true;
    audioThread.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (badBlocks.load(), 0);
}
} // namespace
} // namespace sv
