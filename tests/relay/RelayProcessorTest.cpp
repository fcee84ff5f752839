// The relay processor: its values, the transport rules and the audio copy
// into the shared segment, against a real pipe and a real segment.
#include "tests/relay/RelayTestSupport.h"

#include "relay/threads/RelayLogText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>

namespace sv::test
{
namespace
{
// Takes the newest logged send line and returns what follows its first ": "; with no send logged
// it returns an empty string.
juce::String lastCommandSent (const SonvellaRelayAudioProcessor& processor)
{
    auto sent = linesStartingWith (relayLogLines (processor), RelayLogText::sendingCommand);
    return sent.isEmpty() ? juce::String() : sent[sent.size() - 1].fromFirstOccurrenceOf (": ", false, false);
}

// Compares each channel's peak with exactly zero; a buffer with no channels counts as silent.
bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (buffer.getMagnitude (c, 0, buffer.getNumSamples()) != 0.0f)
            return false;
    return true;
}
} // namespace

TEST (RelayProcessorTest, ReportsItsFixedValues)
{
    RelayChannels channels;
    SonvellaRelayAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Sonvella");
    // Infinite, so that the VST3 wrapper reports an infinite tail rather
    // than an overflowed sample count.
    EXPECT_EQ (processor.getTailLengthSeconds(), std::numeric_limits<double>::infinity());
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");

    // Identity values of the build: the AAX category "effect" and the maker's
    // addresses that the VST3 factory carries.
    EXPECT_EQ (JucePlugin_AAXCategory, 8192);
    EXPECT_STREQ (JucePlugin_VersionString, "3.0.1");
    EXPECT_GT (std::strlen (JucePlugin_ManufacturerWebsite), 0u);
    EXPECT_NE (std::strchr (JucePlugin_ManufacturerEmail, '@'), nullptr);

    // The block starts with one byte, and afterwards equals exactly 100 zero bytes, so the state
    // replaces the contents rather than adding to them.
    juce::MemoryBlock state ("x", 1);
    processor.getStateInformation (state);
    EXPECT_EQ (state, juce::MemoryBlock (100, true));

    // 44100.9 is reported as 44100: the rate is cut, not rounded.
    processor.prepareToPlay (44100.9, 256);
    EXPECT_EQ (processor.getPreparedSampleRate(), 44100);
    EXPECT_EQ (processor.getPreparedBlockSize(), 256);

    // These calls alone write nothing to the log after its header.
    EXPECT_EQ (relayLogLines (processor).size(), 0);
    EXPECT_TRUE (processor.getLogFile().getFileName().startsWith ("sonvella-"));
    EXPECT_EQ (processor.getLogFile().getParentDirectory().getFullPathName(),
               juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
                   .getChildFile ("SonvellaRelay/logs").getFullPathName());
}

// No editor and no server here, so the relay never completes its connection even though the client
// is online and asks to listen.
TEST (RelayProcessorTest, LeavesAudioAloneUntilItHasConnected)
{
    RelayChannels channels;
    TestSegment segment (channels.segmentName);
    segment.block().peerOnline = 1;
    segment.block().listenRequested = 1;

    SonvellaRelayAudioProcessor processor;
    TestPlayHead playHead;
    playHead.playing = true;
    processor.setPlayHead (&playHead);
    // Even with createSharedMemory called, the block below streams nothing and sends no command.
    processor.getConnection().createSharedMemory();

    auto buffer = rampBlock (2, 512);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // Channel 1, sample 7 of the ramp is 100000 + 7, so the audio came back unchanged.
    EXPECT_EQ (buffer.getSample (1, 7), 100007.0f);
    EXPECT_GT (processor.getLastProcessMs(), 0.0);
    EXPECT_EQ (segment.block().writePosition.load(), 0);
    EXPECT_TRUE (lastCommandSent (processor).isEmpty());
}

// One block after the setup blocks, with the client's flags and the transport
// as given: the command it sends (if any) and the state afterwards.
struct TransportCase
{
    const char* name;
    const char* setup; // "", "play" (a sent "play"), "listen" (a sent "start_listen") or "listen+play" (both)
    bool listenRequested, peerOnline, playing;
    // The command's name that the block must send, or "" for none.
    const char* command;
    RelayState state;
};

// The case's name, also in CTest's test name (instead of its raw bytes).
void PrintTo (const TransportCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelayTransportTest : public ::testing::TestWithParam<TransportCase> {};

// The setup blocks send "play" and/or "start_listen" and assert it; the measured block then has
// the row's flags and transport.
TEST_P (RelayTransportTest, FiresTheFirstRuleThatHolds)
{
    const auto& row = GetParam();
    ConnectedRelay relay;
    auto& block = relay.segment.block();

    if (juce::String (row.setup) == "play")
    {
        block.listenRequested = 1;
        auto setupBuffer = rampBlock (2, 64);
        relay.process (setupBuffer, true);
        ASSERT_TRUE (relay.processor->isPlaySent());
    }
    else if (juce::String (row.setup).startsWith ("listen"))
    {
        block.listenRequested = 1;
        auto setupBuffer = rampBlock (2, 64);
        relay.process (setupBuffer, false);
        ASSERT_TRUE (relay.processor->isListenSent());

        if (juce::String (row.setup) == "listen+play")
        {
            relay.process (setupBuffer, true);
            ASSERT_TRUE (relay.processor->isPlaySent());
        }
    }

    // Counts the send lines already logged, so only the measured block's commands are compared.
    const auto before = linesStartingWith (relayLogLines (*relay.processor), RelayLogText::sendingCommand).size();
    block.listenRequested = row.listenRequested ? 1 : 0;
    block.peerOnline = row.peerOnline ? 1 : 0;
    // Non-zero positions, so the reset to 0 that a command causes is visible.
    block.writePosition = 64;
    block.readPosition = 32;

    auto buffer = rampBlock (2, 128);
    relay.process (buffer, row.playing);

    const auto sent = linesStartingWith (relayLogLines (*relay.processor), RelayLogText::sendingCommand);
    EXPECT_EQ (relay.processor->getState(), row.state);

    if (juce::String (row.command).isEmpty())
    {
        EXPECT_EQ (sent.size(), before);
        return;
    }

    ASSERT_EQ (sent.size(), before + 1);
    const auto text = lastCommandSent (*relay.processor);
    // Case-sensitive wildcard: the command, "~", anything, then a dot and exactly six characters.
    EXPECT_TRUE (text.matchesWildcard (juce::String (row.command) + "~*.??????", false)) << text;
    // The same text also reached the server over the pipe.
    EXPECT_TRUE (relay.server.waitFor (text));

    // The positions start over with the command; a streaming block then lands at 0.
    EXPECT_EQ (block.readPosition.load(), 0);
    // A streaming block is written from 0 and silenced, giving writePosition 128; Idle leaves both
    // the audio and the position at 0.
    const bool streams = row.state != RelayState::Idle;
    EXPECT_EQ (block.writePosition.load(), streams ? 128 : 0);
    EXPECT_EQ (isSilent (buffer), streams);
}

// Each row lists the flags and the setup that decide which rule fires; a row with "" expects no
// new send line.
INSTANTIATE_TEST_SUITE_P (
    Rules, RelayTransportTest,
    ::testing::Values (
        TransportCase { "PlayWhenListeningAndStarting", "", true, true, true, "play", RelayState::Streaming },
        TransportCase { "NoPlayWithoutListening", "", false, true, true, "", RelayState::Idle },
        TransportCase { "NoPlayWhileClientOffline", "", true, false, true, "", RelayState::Idle },
        TransportCase { "StopKeepsStreamingWhileListening", "play", true, true, false, "stop", RelayState::Streaming },
        TransportCase { "NoStopWhenListeningCleared", "play", false, true, false, "", RelayState::Streaming },
        TransportCase { "NothingWhilePlaying", "play", true, true, true, "", RelayState::Streaming },
        TransportCase { "StartListenWhileStopped", "", true, true, false, "start_listen", RelayState::Streaming },
        TransportCase { "StopListenGoesIdle", "listen", false, true, false, "stop_listen", RelayState::Idle },
        TransportCase { "PlayAfterStartListen", "listen", true, true, true, "play", RelayState::Streaming },
        TransportCase { "NoStopListenWhileClientOffline", "listen", false, false, false, "", RelayState::Streaming },
        TransportCase { "NoStopListenWhileTheTransportPlays", "listen", false, true, true, "", RelayState::Streaming },
        TransportCase { "NoStopListenWhilePlayIsInForce", "listen+play", false, true, false, "", RelayState::Streaming }));

// Blocks the processor must pass through untouched: offline renders, no play
// head; and a play head without a position reads as stopped.
TEST (RelayProcessorTest, OfflineRenderOrNoPlayHeadSendsNothingAndKeepsAudio)
{
    // true: the client asks to listen from the start.
    ConnectedRelay relay (true);

    // An offline render keeps its audio although the transport plays and listening is requested.
    relay.processor->setNonRealtime (true);
    auto offline = rampBlock (2, 128);
    relay.process (offline, true);
    EXPECT_FALSE (isSilent (offline));

    relay.processor->setNonRealtime (false);
    relay.processor->setPlayHead (nullptr);
    auto headless = rampBlock (2, 128);
    relay.process (headless, true);
    EXPECT_FALSE (isSilent (headless));
    EXPECT_TRUE (lastCommandSent (*relay.processor).isEmpty());

    relay.processor->setPlayHead (&relay.playHead);
    // The transport says playing, but with no position the relay reads it as stopped and sends
    // "start_listen", as in the StartListenWhileStopped row.
    relay.playHead.givesPosition = false;
    auto noPosition = rampBlock (2, 128);
    relay.process (noPosition, true);
    EXPECT_TRUE (lastCommandSent (*relay.processor).startsWith ("start_listen~"));
}

TEST (RelayProcessorTest, StreamsExactSamplesAndSilencesTheTrack)
{
    ConnectedRelay relay (true);
    auto& block = relay.segment.block();

    auto first = rampBlock (2, 512, 0);
    relay.process (first, true);
    // The second ramp starts at 512, so the segment should hold 0 to 1023 on the left without a
    // gap.
    auto second = rampBlock (2, 512, 512);
    relay.process (second, true);

    EXPECT_TRUE (isSilent (first));
    EXPECT_TRUE (isSilent (second));
    EXPECT_EQ (block.writePosition.load(), 1024);
    EXPECT_EQ (block.relayStreaming.load(), 1);

    for (int i = 0; i < 1024; ++i)
    {
        ASSERT_EQ (block.left[i], (float) i) << i;
        ASSERT_EQ (block.right[i], (float) (100000 + i)) << i;
    }
}

// Where a block lands for a given write position and block shape.
struct WriteCase
{
    const char* name;
    // The position put into the segment before the measured block, including values a peer could
    // write.
    std::int32_t writePosition;
    int channels, samples;
    int expectedStart, expectedWritePosition;
    // For example a 50000-sample block in a 48000-sample segment stores from source sample 2000
    // onward.
    int firstSourceSample; // sample of the block that lands at expectedStart
};

// The case's name, also in CTest's test name (instead of its raw bytes).
void PrintTo (const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelayWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P (RelayWriteTest, PlacesTheBlockInsideTheSegment)
{
    const auto& row = GetParam();
    ConnectedRelay relay (true);
    auto& block = relay.segment.block();

    // With listening requested and a playing transport this block sends "play", so the measured
    // block streams.
    auto start = rampBlock (2, 8);
    relay.process (start, true); // "play": streaming from here on

    // -1 marks untouched samples, since a ramp never writes a negative value.
    std::fill (std::begin (block.left), std::end (block.left), -1.0f);
    std::fill (std::begin (block.right), std::end (block.right), -1.0f);
    block.writePosition = row.writePosition;

    auto buffer = rampBlock (row.channels, row.samples);
    relay.process (buffer, true);

    EXPECT_EQ (block.writePosition.load(), row.expectedWritePosition);
    EXPECT_TRUE (isSilent (buffer));

    // The count of samples the block stored, e.g. 512 for Appends: 1512 - 1000.
    const int stored = row.expectedWritePosition - row.expectedStart;

    for (int i = 0; i < stored; ++i)
    {
        const int index = row.expectedStart + i;
        // No channels store zeros, mono is copied to both sides, and stereo's right holds the left
        // value plus 100000.
        const float left = row.channels == 0 ? 0.0f : (float) (row.firstSourceSample + i);
        const float right = row.channels >= 2 ? left + 100000.0f : left;
        ASSERT_EQ (block.left[index], left) << index;
        ASSERT_EQ (block.right[index], right) << index;
    }

    // Nothing outside the stored range was touched.
    if (row.expectedStart > 0)
    {
        // The sample just before the stored range still holds the -1 mark.
        EXPECT_EQ (block.left[row.expectedStart - 1], -1.0f);
    }
    // After a write that ends at the segment's end there is no following sample to check.
    if (row.expectedWritePosition < RelayMemoryBlock::capacity)
    {
        EXPECT_EQ (block.right[row.expectedWritePosition], -1.0f);
    }
}

// The rows treat 48000 as the segment's end: 47488 + 512 fits exactly, 47500 + 512 = 48012 does
// not and starts over at 0, and negative or past-the-end positions also start at 0.
INSTANTIATE_TEST_SUITE_P (
    Blocks, RelayWriteTest,
    ::testing::Values (
        WriteCase { "Appends", 1000, 2, 512, 1000, 1512, 0 },
        WriteCase { "StartsOverWhenItDoesNotFit", 47500, 2, 512, 0, 512, 0 },
        WriteCase { "FillsExactlyToTheEnd", 47488, 2, 512, 47488, 48000, 0 },
        WriteCase { "StartsOverAfterAFullSegment", 48000, 2, 512, 0, 512, 0 },
        WriteCase { "MonoGoesToBothChannels", 100, 1, 256, 100, 356, 0 },
        WriteCase { "NoChannelsWritesSilence", 100, 0, 256, 100, 356, 0 },
        WriteCase { "MoreChannelsUseTheFirstTwo", 0, 4, 64, 0, 64, 0 },
        WriteCase { "LongBlockKeepsItsLatestSamples", 200, 2, 50000, 0, 48000, 2000 },
        WriteCase { "NegativePositionFromPeer", -5, 2, 64, 0, 64, 0 },
        WriteCase { "PositionPastTheEndFromPeer", 48001, 2, 64, 0, 64, 0 },
        WriteCase { "HugePositionFromPeer", INT_MAX, 2, 64, 0, 64, 0 }));
} // namespace sv::test
