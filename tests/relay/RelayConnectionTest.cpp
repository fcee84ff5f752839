// The relay's pipe connection: the segment's creation and removal, and the
// commands the collaboration client sends.
#include "tests/relay/RelayTestSupport.h"

#include "relay/editor/SonvellaRelayAudioProcessorEditor.h"
#include "relay/threads/RelayLogText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace sv::test
{
namespace
{
// Casting each int to char allows zero bytes and bytes from 0x80 on, which a string literal could
// not hold as cleanly.
std::string bytesOf (std::initializer_list<int> values)
{
    std::string bytes;
    for (auto v : values)
        bytes += (char) v;
    return bytes;
}

// Only the UTF-8 bytes, with no terminating zero.
juce::MemoryBlock textBytes (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}
} // namespace

// An existing segment of any size ends up exactly one record long, keeping
// the bytes it had and zero beyond them.
class RelaySegmentSizeTest : public ::testing::TestWithParam<std::size_t> {};

// The parameter is the size of the segment found before the relay opens it.
TEST_P (RelaySegmentSizeTest, SizesAnExistingSegmentToTheRecord)
{
    const auto existingSize = GetParam();
    RelayChannels channels;
    {
        // The 0x55 fill makes the kept bytes distinguishable from the zeros added by growing.
        TestSegment existing (channels.segmentName, existingSize);
        std::memset (existing.bytes(), 0x55, existingSize);
        // Kept open so that the relay's open finds it; not removed before.
        SonvellaRelayAudioProcessor processor;
        processor.getConnection().createSharedMemory();

        auto* block = processor.getConnection().sharedBlock();
        ASSERT_NE (block, nullptr);
        // The segment is resized to exactly sizeof (RelayMemoryBlock), whether it was larger or
        // smaller before.
        EXPECT_EQ (TestSegment::currentSize (channels.segmentName), (std::int64_t) sizeof (RelayMemoryBlock));
        EXPECT_EQ (block->relayOnline.load(), 1);

        auto* bytes = reinterpret_cast<const unsigned char*> (block);
        // For a 1000-byte segment, bytes 0 to 999 must still be 0x55 and every later byte 0; when
        // the existing segment is at least as long as the record, every byte is kept.
        const auto kept = std::min (existingSize, sizeof (RelayMemoryBlock));
        for (std::size_t i = 0; i < sizeof (RelayMemoryBlock); ++i)
        {
            // relayOnline is skipped because the relay sets it to 1 itself.
            if (i != offsetof (RelayMemoryBlock, relayOnline))
            {
                ASSERT_EQ (bytes[i], i < kept ? 0x55 : 0x00) << i;
            }
        }

        // One "created" line per mapping, even though the segment was found and not newly made.
        EXPECT_EQ (linesStartingWith (relayLogLines (processor), RelayLogText::sharedMemoryCreated).size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, RelaySegmentSizeTest, ::testing::Values<std::size_t> (1000, 384020, 500000));

TEST (RelayConnectionTest, MapsOnceAndRemovesTheSegmentOnlyWhileTheClientIsOffline)
{
    // The same steps run once with the client offline and once with it online.
    for (const bool clientOnline : { false, true })
    {
        RelayChannels channels;
        {
            SonvellaRelayAudioProcessor processor;
            auto& connection = processor.getConnection();
            connection.createSharedMemory();
            auto* block = connection.sharedBlock();
            ASSERT_NE (block, nullptr);

            // Zero serves as a marker: a second mapping would set it back to 1.
            block->relayOnline = 0;
            connection.createSharedMemory();
            EXPECT_EQ (connection.sharedBlock(), block);
            EXPECT_EQ (block->relayOnline.load(), 0) << "a second mapping must not happen";
            // The peer flag at destruction decides whether the segment is removed: it survives
            // only while the client is online.
            block->peerOnline = clientOnline ? 1 : 0;
        }
        EXPECT_EQ (TestSegment::exists (channels.segmentName), clientOnline);
    }
}

TEST (RelayConnectionTest, ASegmentThatCannotBeOpenedIsLoggedAndTheRelayWorksOn)
{
    // A name with slashes cannot be opened as a segment, which forces the mapping error.
    RelayChannels channels;
    ::setenv ("SONVELLA_RELAY_SEGMENT", "no/such/folder/segment", 1);

    SonvellaRelayAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (processor.getConnection().sharedBlock(), nullptr);

    const auto errors = linesStartingWith (relayLogLines (processor), RelayLogText::sharedMemoryError);
    ASSERT_EQ (errors.size(), 1);
    // The logged line carries a reason after the fixed prefix.
    EXPECT_GT (errors[0].length(), juce::String (RelayLogText::sharedMemoryError).length());

    // Without a segment: messages are dropped, blocks pass, the panel paints.
    processor.getConnection().messageReceived (textBytes ("record_start"));
    // Without a segment, record_start is dropped and the state stays Idle.
    EXPECT_EQ (processor.getState(), RelayState::Idle);

    auto buffer = rampBlock (2, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // The ramp's sample 5 is still 5.0, so the block passed through unchanged.
    EXPECT_EQ (buffer.getSample (0, 5), 5.0f);

    auto* statusEditor = dynamic_cast<SonvellaRelayAudioProcessorEditor*> (editor.get());
    ASSERT_NE (statusEditor, nullptr);
    juce::StringArray texts;
    for (const auto& line : statusEditor->statusPanel().lines())
        texts.add (line.text);

    // Each of these status lines must be present in the panel.
    for (auto* text : { "Connection status: Disconnected", "Audio: DAW", "Read: Offline", "Write: Offline" })
        EXPECT_TRUE (texts.contains (text)) << text << " in " << texts.joinIntoString ("|");

    auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (image.getWidth(), 375);
    // A message dropped for lack of a segment is not even logged as received.
    EXPECT_TRUE (linesStartingWith (relayLogLines (processor), RelayLogText::receivingMessage).isEmpty());
}

// Commands from the collaboration client, as received on the message thread.
struct MessageCase
{
    // Shown in test names instead of the raw bytes.
    const char* name;
    std::string bytes;
    // At most one of the two is true; both false means the state and positions must stay
    // untouched.
    bool startsRecording, endsRecording;
};

// The case's name, also in CTest's test name (instead of its raw bytes).
void PrintTo (const MessageCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelayMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P (RelayMessageTest, SwitchesStateOnlyOnTheTwoWords)
{
    const auto& row = GetParam();
    RelayChannels channels;
    SonvellaRelayAudioProcessor processor;
    auto& connection = processor.getConnection();
    connection.createSharedMemory();
    auto& block = *connection.sharedBlock();

    // Streaming with nonzero positions makes any reset visible, and the saved state is Idle so
    // that a start visibly saves Streaming.
    processor.setState (RelayState::Streaming);
    block.writePosition = 700;
    block.readPosition = 300;
    // The recording flag is set only for the record_end case, so its clearing can be checked.
    block.recording = row.endsRecording ? 1 : 0;
    processor.setSavedState (RelayState::Idle);

    connection.messageReceived (juce::MemoryBlock (row.bytes.data(), row.bytes.size()));

    // Every message, including invalid ones, is logged exactly once as received.
    EXPECT_EQ (linesStartingWith (relayLogLines (processor), RelayLogText::receivingMessage).size(), 1);

    if (row.startsRecording)
    {
        EXPECT_EQ (processor.getState(), RelayState::Recording);
        EXPECT_EQ (processor.getSavedState(), RelayState::Streaming);
        EXPECT_EQ (block.recording.load(), 1);
    }
    else if (row.endsRecording)
    {
        EXPECT_EQ (processor.getState(), RelayState::Idle);
        EXPECT_EQ (block.recording.load(), 0);
    }
    else
    {
        EXPECT_EQ (processor.getState(), RelayState::Streaming);
        EXPECT_EQ (block.writePosition.load(), 700);
        EXPECT_EQ (block.readPosition.load(), 300);
        return;
    }

    // Both a start and an end put both positions back to 0.
    EXPECT_EQ (block.writePosition.load(), 0);
    EXPECT_EQ (block.readPosition.load(), 0);
}

// Matching is on the whole message and ignores case; a word followed by "~" fields, other words,
// empty input, invalid or cut-off UTF-8 and embedded zeros all leave the state alone.
INSTANTIATE_TEST_SUITE_P (
    Messages, RelayMessageTest,
    ::testing::Values (
        MessageCase { "RecordStart", "record_start", true, false },
        MessageCase { "RecordStartInCapitals", "RECORD_START", true, false },
        MessageCase { "RecordStartMixedCase", "Record_Start", true, false },
        MessageCase { "RecordEnd", "record_end", false, true },
        MessageCase { "WordWithFields", "record_start~1", false, false },
        MessageCase { "OtherWord", "play", false, false },
        MessageCase { "Empty", "", false, false },
        MessageCase { "InvalidUtf8", bytesOf ({ 0xff, 0xfe, 0x80 }), false, false },
        MessageCase { "CutOffUtf8Sequence", bytesOf ({ 'r', 0xe2, 0x82 }), false, false },
        MessageCase { "EmbeddedZero", bytesOf ({ 'r', 0, 'x' }), false, false }));

// The first start saves Idle, and the second, arriving while already Recording, saves Recording.
// The end restores that saved state, so Recording remains.
TEST (RelayConnectionTest, TwoRecordStartsLeaveRecordingAfterTheEnd)
{
    RelayChannels channels;
    SonvellaRelayAudioProcessor processor;
    auto& connection = processor.getConnection();
    connection.createSharedMemory();

    connection.messageReceived (textBytes ("record_start"));
    connection.messageReceived (textBytes ("record_start"));
    connection.messageReceived (textBytes ("record_end"));
    EXPECT_EQ (processor.getState(), RelayState::Recording);
}

TEST (RelayConnectionTest, ConnectionLostGoesIdleAndStopsRecording)
{
    RelayChannels channels;
    SonvellaRelayAudioProcessor processor;
    auto& connection = processor.getConnection();
    connection.createSharedMemory();
    // Connected first, so that the loss below is a real change of state.
    connection.connectionMade();
    connection.messageReceived (textBytes ("record_start"));
    connection.sharedBlock()->writePosition = 900;

    // The loss resets positions and the recording flag, goes Idle and logs disconnected as its
    // last line.
    connection.connectionLost();

    EXPECT_EQ (processor.getState(), RelayState::Idle);
    EXPECT_EQ (connection.sharedBlock()->writePosition.load(), 0);
    EXPECT_EQ (connection.sharedBlock()->recording.load(), 0);
    EXPECT_FALSE (SvProcessConnection::isPipeConnected());
    EXPECT_EQ (relayLogLines (processor)[relayLogLines (processor).size() - 1], RelayLogText::disconnected);

    // JUCE's reader and the server check may both report the one loss.
    const auto lines = relayLogLines (processor).size();
    connection.sharedBlock()->writePosition = 50;
    // A second report of the same loss does nothing: no new log line, and writePosition keeps 50.
    connection.connectionLost();
    EXPECT_EQ (relayLogLines (processor).size(), lines);
    EXPECT_EQ (connection.sharedBlock()->writePosition.load(), 50);
}
} // namespace sv::test
