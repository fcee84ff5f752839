// The audio manager in process: a test device with exact samples, the
// stand-in plug-in loaded from an install folder of the test's own.
#include "host/audio/AudioManager.h"
#include "host/views/MainView.h"
#include "tests/host/audio/AudioTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/core/StateStore.h"

#include <gtest/gtest.h>

namespace sv
{
namespace
{
using test::testSample;

// The stand-in's documented transform: every sample times -0.5.
float throughStandIn (float sample)
{
    return -0.5f * sample;
}

float rmsOfChannel0 (int64_t start, int count)
{
    double sum = 0.0;

    for (int s = 0; s < count; ++s)
        sum += (double) testSample (0, start + s) * (double) testSample (0, start + s);

    return (float) std::sqrt (sum / count);
}

class AudioManagerTest : public test::AudioHostFixture
{
protected:
    void SetUp() override
    {
        AudioHostFixture::SetUp();
        view = std::make_unique<MainView>();
    }

    void TearDown() override
    {
        view.reset();
        AudioHostFixture::TearDown();
    }

    std::unique_ptr<MainView> view;
};

TEST_F (AudioManagerTest, WithoutAPluginTheOutputCarriesTheInputAndTheLevels)
{
    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_TRUE (bus->waitFor ("failed_to_load_sv")) << bus->messages().joinIntoString ("|");
    EXPECT_FALSE (audio().isPluginLoaded());

    struct Case
    {
        bool inputEnabled, monoInput;
        bool silent, channel1FollowsChannel0, rightFollowsLeft;
    };

    const Case cases[] = {
        { true, false, false, false, false },
        { true, true, false, true, true },
        { false, false, true, false, false },
        { true, false, false, false, false }, // mono off again: the right level keeps its value
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("enabled ") + (c.inputEnabled ? "1" : "0") + " mono " + (c.monoInput ? "1" : "0"));
        audio().inputEnabled = c.inputEnabled;
        StateStore::setFlag ("MonoInput", c.monoInput);
        const auto rightBefore = audio().getInputLevelRight();

        auto start = renderedSamples;
        auto output = renderBlocks (*device, 1);
        ASSERT_EQ (output.getNumChannels(), 2);

        for (int s = 0; s < output.getNumSamples(); ++s)
        {
            const auto in0 = c.silent ? 0.0f : testSample (0, start + s);
            const auto in1 = c.silent ? 0.0f : testSample (c.channel1FollowsChannel0 ? 0 : 1, start + s);
            ASSERT_EQ (output.getSample (0, s), in0) << s;
            ASSERT_EQ (output.getSample (1, s), in1) << s;
        }

        const auto expectedLeft = c.silent ? -100.0f : rmsOfChannel0 (start, 512);
        EXPECT_FLOAT_EQ (audio().getInputLevelLeft(), expectedLeft);
        EXPECT_FLOAT_EQ (audio().getInputLevelRight(), c.rightFollowsLeft ? expectedLeft : rightBefore);
    }
}

TEST_F (AudioManagerTest, LoadsTheStandInWiresItAndTheAudioGoesThroughIt)
{
    installStandIn();
    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);

    ASSERT_TRUE (waitForPlugin()) << bus->messages().joinIntoString ("|");
    EXPECT_TRUE (bus->waitFor ("create_sonvella_editor"));
    EXPECT_EQ (bus->messages()[0], "load_plugin_message_thread~" + installFolder.getChildFile ("SonvellaLib.vst3").getFullPathName());

    auto& graph = audio().getGraph();
    EXPECT_EQ (graph.getNumNodes(), 5);
    EXPECT_EQ (graph.getConnections().size(), 5u);
    EXPECT_DOUBLE_EQ (graph.getSampleRate(), 48000.0);
    EXPECT_EQ (graph.getBlockSize(), 512);

    ASSERT_NE (audio().editor, nullptr);
    EXPECT_EQ (audio().editor->getParentComponent(), view.get());
    EXPECT_TRUE (audio().editor->isVisible());

    renderBlocks (*device, 2);
    auto start = renderedSamples;
    auto output = renderBlocks (*device, 1);

    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < output.getNumSamples(); ++s)
            ASSERT_EQ (output.getSample (c, s), throughStandIn (testSample (c, start + s))) << c << " " << s;

    // The level is the input's, measured before the plug-in.
    EXPECT_FLOAT_EQ (audio().getInputLevelLeft(), rmsOfChannel0 (start, 512));
}

TEST_F (AudioManagerTest, TheAudioCallbackDoesNotAllocate)
{
    installStandIn();
    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (waitForPlugin());

    // JUCE's VST3 host grows its event list the first time MIDI arrives and
    // keeps it: a burst before counting reaches that size once.
    auto note = [] (int i)
    {
        return juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8) 100)
            .withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    };

    StateStore::setFlag ("MonoInput", true);

    for (int i = 0; i < 16; ++i)
        audio().getMidiCallback().handleIncomingMidiMessage (nullptr, note (i));

    renderBlocks (*device, 4);

    juce::AudioBuffer<float> input (2, 512), output (2, 512);
    long allocations = -1;

    test::runOnAudioThread ([&]
    {
        allocations = 0;

        for (int i = 0; i < 50; ++i)
        {
            // Stands in for the MIDI input thread; only the block is counted.
            if (i % 5 == 0)
                audio().getMidiCallback().handleIncomingMidiMessage (nullptr, note (i));

            audio().inputEnabled = i % 7 != 0;
            test::fillTestSignal (input, i * 512);

            // The plug-in is not the host: JUCE 7.0.5's VST3 wrapper inside
            // the stand-in copies a channel map in every block.
            test::AllocationCounter counter ("SonvellaLib.so");
            device->renderBlock (input, output);
            allocations += counter.count();
        }
    });

    EXPECT_EQ (allocations, 0);
}
} // namespace
} // namespace sv
