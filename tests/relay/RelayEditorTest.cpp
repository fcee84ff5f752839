// Which editor a relay gets, and the user interface's lifetime.
#include "tests/relay/RelayTestSupport.h"

#include "relay/editor/MultiPluginEditor.h"
#include "relay/editor/RelayInterface.h"
#include "relay/editor/SonvellaRelayAudioProcessorEditor.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/views/ViewManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace sv::test
{
TEST (RelayEditorTest, ASecondRelayMakesEveryEditorTheNotice)
{
    RelayChannels channels;
    TestSegment segment (channels.segmentName);
    segment.block().peerOnline = 1; // no host launch from this test

    auto first = std::make_unique<SonvellaRelayAudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor (first->createEditor());
    ASSERT_NE (dynamic_cast<SonvellaRelayAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (ViewManager::getMainContentComponent(), editor.get());
    editor.reset();
    EXPECT_EQ (ViewManager::getMainContentComponent(), nullptr);

    auto second = std::make_unique<SonvellaRelayAudioProcessor>();

    for (auto* processor : { first.get(), second.get() })
    {
        std::unique_ptr<juce::AudioProcessorEditor> notice (processor->createEditor());
        ASSERT_NE (dynamic_cast<MultiPluginEditor*> (notice.get()), nullptr);
        EXPECT_EQ (notice->getWidth(), 360);
        EXPECT_EQ (notice->getHeight(), 356);

        // Drawn as described: the request in white, font height 20, centred on
        // at most three lines over #FF221F33.
        const auto image = notice->createComponentSnapshot (notice->getLocalBounds());
        juce::Image expected (juce::Image::ARGB, 360, 356, true);
        {
            juce::Graphics g (expected);
            g.fillAll (juce::Colour (0xff221f33));
            g.setColour (juce::Colours::white);
            g.setFont (20.0f);
            g.drawFittedText ("Please remove this instance of the plugin, only one copy of Sonvella can be open at a time. ",
                              0, 0, 360, 356, juce::Justification::centred, 3);
        }

        int differing = 0, white = 0;
        for (int y = 0; y < 356; ++y)
            for (int x = 0; x < 360; ++x)
            {
                differing += image.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
                white += image.getPixelAt (x, y) == juce::Colours::white ? 1 : 0;
            }

        EXPECT_EQ (differing, 0);
        EXPECT_GT (white, 100) << "the text is drawn";
    }

    EXPECT_FALSE (second->isLoopStarted());
    EXPECT_EQ (second->getConnection().sharedBlock(), nullptr);

    // Back to one relay: the survivor builds the status editor again and
    // starts its own loop; the first relay's services went with nothing.
    first.reset();
    EXPECT_TRUE (isRelayInterfaceCreated());
    editor.reset (second->createEditor());
    EXPECT_NE (dynamic_cast<SonvellaRelayAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_TRUE (second->isLoopStarted());
    editor.reset();

    second.reset();
    EXPECT_FALSE (isRelayInterfaceCreated());
    EXPECT_FALSE (EventBus::exists());
}

// The DAW's audio thread keeps processing while the panel paints: "Sync: On"
// in white; with no recent block "Sync: Off" in red.
TEST (RelayStatusPanelThreadTest, ShowsSyncFromTheLastProcessedBlock)
{
    RelayChannels channels;
    ::setenv ("SONVELLA_RELAY_SEGMENT", "no/such/segment", 1);
    SonvellaRelayAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    auto countRed = [&]
    {
        // The panel itself, beneath the "Main" view that covers it.
        juce::Image image (juce::Image::ARGB, editor->getWidth(), 30, true);
        juce::Graphics g (image);
        g.setOrigin (0, -160);
        editor->paint (g);
        int red = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() < 60)
                    ++red;
        return red;
    };

    EXPECT_GT (countRed(), 0);

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        auto buffer = rampBlock (2, 16);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    // Green while blocks come: an audio thread held up for the indicator's
    // whole span would turn it red again, so the wait looks at the drawing.
    EXPECT_TRUE (runUntil ([&] { return processor.getLastProcessMs() > 0.0 && countRed() == 0; }));

    stop.store (true);
    audio.join();
}
} // namespace sv::test
