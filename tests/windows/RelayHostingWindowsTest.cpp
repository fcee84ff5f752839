// The Windows build of the relay in a host, as a DAW loads it: found by its
// inner module file, instantiated, given a block, its editor opened.
#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

TEST (RelayHostingWindowsTest, TheRelayLoadsProcessesABlockAndOpensItsEditor)
{
    // A pipe and a segment of this test's own, never the ones a real client serves.
    const auto own = "SvWindowsTest-" + juce::String (juce::Random().nextInt64() & 0x7fffffff);
    ASSERT_EQ (_wputenv_s (L"SONVELLA_RELAY_PIPE", (own + "-pipe").toWideCharPointer()), 0);
    ASSERT_EQ (_wputenv_s (L"SONVELLA_RELAY_SEGMENT", (own + "-memory").toWideCharPointer()), 0);

    // A folder scan of a Windows bundle finds nothing: JUCE wants the module inside it.
    const auto module = juce::File (sv::test::paths::relayBundle()).getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile ("Sonvella.vst3");
    ASSERT_TRUE (module.existsAsFile()) << module.getFullPathName();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, module.getFullPathName());
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "Sonvella");

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (juce::jmax (2, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), 512);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int s = 0; s < 512; ++s)
            buffer.setSample (c, s, 0.25f);

    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    // Idle, the relay passes its input through.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 100), 0.25f);

    ASSERT_TRUE (instance->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_TRUE (editor->isShowing());

    // The relay's status editor with its "Main" view (375 x 300), not the
    // single-instance notice (360 x 356) nor an empty editor.
    EXPECT_EQ (editor->getWidth(), 375);
    EXPECT_EQ (editor->getHeight(), 300);

    editor.reset();
    instance->releaseResources();
    instance.reset();
    _wputenv_s (L"SONVELLA_RELAY_PIPE", L"");
    _wputenv_s (L"SONVELLA_RELAY_SEGMENT", L"");
}
