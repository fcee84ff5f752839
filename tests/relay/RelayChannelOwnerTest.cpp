// The relay uses only a segment and a pipe of its own user: what another
// account made (or what is no segment, no pipe, or a link) is neither read
// nor written, is logged, and the relay recovers once it is gone.
#include "tests/relay/RelayTestSupport.h"

#include "relay/threads/RelayLogText.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace sv::test
{
namespace
{
std::string shmPath (const juce::String& segmentName)
{
    return "/dev/shm/" + segmentName.toStdString();
}

juce::MemoryBlock frameOf (const juce::String& text)
{
    const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (0xf2b49e2cu),
                                     juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getNumBytesAsUTF8()) };
    juce::MemoryBlock frame (header, sizeof (header));
    frame.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return frame;
}

/** Everything readable now from a non-blocking descriptor. */
juce::MemoryBlock drain (int descriptor)
{
    juce::MemoryBlock bytes;
    char buffer[4096];

    for (ssize_t n; (n = ::read (descriptor, buffer, sizeof (buffer))) > 0;)
        bytes.append (buffer, (size_t) n);

    return bytes;
}
} // namespace

// What may be found under the segment's name instead of a segment of ours.
struct ForeignSegmentCase
{
    const char* name;
    bool needsOtherAccount;
    const char* logged; // part of the logged reason
};

// The case's name, also in CTest's test name (instead of its raw bytes).
void PrintTo (const ForeignSegmentCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelayForeignSegmentTest : public ::testing::TestWithParam<ForeignSegmentCase> {};

TEST_P (RelayForeignSegmentTest, IsNeitherMappedNorChangedAndTheNextEditorMapsItsOwn)
{
    const auto& row = GetParam();

    if (row.needsOtherAccount && otherAccount() == nullptr)
        GTEST_SKIP() << "needs root to make an object of another account";

    RelayChannels channels;
    const auto path = shmPath (channels.segmentName);
    const auto targetName = channels.segmentName + "-target";
    std::unique_ptr<TestSegment> target;
    const juce::String kind (row.name);

    if (kind == "AnotherAccountsSegment")
    {
        target = std::make_unique<TestSegment> (channels.segmentName, 1000);
        std::memset (target->bytes(), 0x55, 1000);
        ASSERT_TRUE (giveToOtherAccount (path));
    }
    else if (kind == "APipe")
    {
        ASSERT_EQ (::mkfifo (path.c_str(), 0600), 0);
    }
    else
    {
        target = std::make_unique<TestSegment> (targetName, 1000);
        std::memset (target->bytes(), 0x55, 1000);
        ASSERT_EQ (::symlink (shmPath (targetName).c_str(), path.c_str()), 0);
    }

    const auto modeBefore = modeOf (path);
    {
        SonvellaRelayAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_EQ (processor.getConnection().sharedBlock(), nullptr);

        const auto errors = linesStartingWith (relayLogLines (processor), RelayLogText::sharedMemoryError);
        ASSERT_EQ (errors.size(), 1) << relayLogLines (processor).joinIntoString ("\n");
        EXPECT_TRUE (errors[0].contains (row.logged)) << errors[0];

        // Without a segment the panel paints as for any mapping error.
        EXPECT_EQ (editor->createComponentSnapshot (editor->getLocalBounds()).getWidth(), 375);
    }

    // Neither resized, nor written, nor removed by the relay that ends.
    EXPECT_EQ (modeOf (path), modeBefore);

    if (target != nullptr)
    {
        EXPECT_EQ (TestSegment::currentSize (kind == "ALink" ? targetName : channels.segmentName), 1000);

        for (std::size_t i = 0; i < 1000; ++i)
            ASSERT_EQ (target->bytes()[i], 0x55) << i;
    }

    // Once it is gone, the next editor makes a segment for this user alone.
    ::unlink (path.c_str());
    target.reset();
    SonvellaRelayAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (processor.getConnection().sharedBlock(), nullptr);
    EXPECT_EQ (modeOf (path) & 07777, 0600);
    EXPECT_EQ (processor.getConnection().sharedBlock()->relayOnline.load(), 1);
}

INSTANTIATE_TEST_SUITE_P (
    Objects, RelayForeignSegmentTest,
    ::testing::Values (ForeignSegmentCase { "AnotherAccountsSegment", true, "belongs to another account" },
                       ForeignSegmentCase { "APipe", false, "is not a shared-memory object" },
                       ForeignSegmentCase { "ALink", false, "Too many levels of symbolic links" }));

TEST (RelayChannelOwnerTest, AnOwnSegmentLeftOpenToOthersIsNarrowedToTheUser)
{
    RelayChannels channels;
    TestSegment existing (channels.segmentName);
    ASSERT_EQ (::chmod (shmPath (channels.segmentName).c_str(), 0666), 0);

    SonvellaRelayAudioProcessor processor;
    processor.getConnection().createSharedMemory();
    ASSERT_NE (processor.getConnection().sharedBlock(), nullptr);
    EXPECT_EQ (modeOf (shmPath (channels.segmentName)) & 07777, 0600);
}

// What may be found under the pipe's names instead of FIFOs of ours.
struct ForeignPipeCase
{
    const char* name;
    bool needsOtherAccount;
    const char* logged;
};

// The case's name, also in CTest's test name (instead of its raw bytes).
void PrintTo (const ForeignPipeCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelayForeignPipeTest : public ::testing::TestWithParam<ForeignPipeCase> {};

TEST_P (RelayForeignPipeTest, IsNeitherReadNorWrittenIsLoggedOnceAndTheRelayConnectsOnceItIsGone)
{
    const auto& row = GetParam();

    if (row.needsOtherAccount && otherAccount() == nullptr)
        GTEST_SKIP() << "needs root to make a pipe of another account";

    RelayChannels channels;
    TestSegment segment (channels.segmentName);
    segment.block().peerOnline = 1;
    const juce::String kind (row.name);
    const auto elsewhere = makeTempFolder ("elsewhere").getChildFile ("fifo").getFullPathName();

    // The FIFOs (or links to them) that a server seems to hold open: the test
    // keeps both ends, so that nothing it sees is lost to a closing peer.
    int ends[2] = { -1, -1 };
    const char* suffixes[] = { "_in", "_out" };

    for (int i = 0; i < 2; ++i)
    {
        const auto path = channels.pipePath + suffixes[i];
        const auto fifo = (kind == "LinksToOwnPipes" ? elsewhere : channels.pipePath) + suffixes[i];
        ASSERT_EQ (::mkfifo (fifo.toRawUTF8(), 0666), 0);

        if (kind == "LinksToOwnPipes")
            ASSERT_EQ (::symlink (fifo.toRawUTF8(), path.toRawUTF8()), 0);
        else
            ASSERT_TRUE (giveToOtherAccount (path.toStdString()));

        ends[i] = ::open (fifo.toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE (ends[i], 0);
    }

    // A command waiting for the relay: it must still be there at the end.
    const auto waiting = frameOf ("record_start");
    ASSERT_EQ (::write (ends[1], waiting.getData(), waiting.getSize()), (ssize_t) waiting.getSize());

    auto processor = std::make_unique<SonvellaRelayAudioProcessor>();
    processor->prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());

    ASSERT_TRUE (runUntil ([&] { return linesStartingWith (relayLogLines (*processor), RelayLogText::attemptTimedOut).size() >= 5; }));
    EXPECT_FALSE (processor->getConnection().isConnected());
    EXPECT_NE (processor->getState(), RelayState::Recording);

    const auto refusals = linesStartingWith (relayLogLines (*processor), RelayLogText::pipeRefused);
    ASSERT_EQ (refusals.size(), 1) << relayLogLines (*processor).joinIntoString ("\n");
    EXPECT_TRUE (refusals[0].contains (row.logged)) << refusals[0];

    EXPECT_EQ (drain (ends[0]).getSize(), 0u) << "the relay wrote into a pipe that is not its user's";
    EXPECT_EQ (drain (ends[1]), waiting) << "the relay read from a pipe that is not its user's";

    // Gone, and a server of this user takes its place: the relay connects.
    for (int i = 0; i < 2; ++i)
    {
        ::close (ends[i]);
        ::unlink ((channels.pipePath + suffixes[i]).toRawUTF8());
    }

    TestPipeServer server (channels.pipePath);
    EXPECT_TRUE (server.waitFor ("relay_connected~1~48000~512"));
    EXPECT_EQ (linesStartingWith (relayLogLines (*processor), RelayLogText::pipeRefused).size(), 1);

    editor.reset();
    processor.reset();
}

INSTANTIATE_TEST_SUITE_P (
    Pipes, RelayForeignPipeTest,
    ::testing::Values (ForeignPipeCase { "AnotherAccountsPipes", true, "belongs to another account" },
                       ForeignPipeCase { "LinksToOwnPipes", false, "is a link" }));

// A client made with JUCE leaves its FIFOs open to every account (0666 less
// the umask): before the relay uses them, they are its user's alone.
struct OwnPipeModeCase
{
    const char* name;
    mode_t mode;
};

// The case's name, also in CTest's test name (instead of its raw bytes).
void PrintTo (const OwnPipeModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelayOwnPipeModeTest : public ::testing::TestWithParam<OwnPipeModeCase> {};

TEST_P (RelayOwnPipeModeTest, OwnFifosOpenToOthersAreNarrowedToTheUserBeforeTheRelayConnects)
{
    RelayChannels channels;
    TestSegment segment (channels.segmentName);
    segment.block().peerOnline = 1;
    TestPipeServer server (channels.pipePath);
    const bool asOther = otherAccount() != nullptr;
    const std::string fifos[] = { channels.pipePath.toStdString() + "_in", channels.pipePath.toStdString() + "_out" };

    for (auto& fifo : fifos)
    {
        ASSERT_EQ (::chmod (fifo.c_str(), GetParam().mode), 0);

        // What is narrowed below was open to the other account.
        if (asOther)
        {
            ASSERT_EQ (otherAccountOpens (fifo), OtherAccountOpen::opened) << fifo;
        }
    }

    SonvellaRelayAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_TRUE (server.waitFor ("relay_connected~1~48000~512"));

    for (auto& fifo : fifos)
    {
        EXPECT_EQ (modeOf (fifo) & 07777, 0600) << fifo;

        if (asOther)
        {
            EXPECT_EQ (otherAccountOpens (fifo), OtherAccountOpen::refused) << fifo;
        }
    }

    EXPECT_TRUE (linesStartingWith (relayLogLines (processor), RelayLogText::pipeRefused).isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Modes, RelayOwnPipeModeTest,
                          ::testing::Values (OwnPipeModeCase { "OpenToAll", 0666 }, OwnPipeModeCase { "ReadableByAll", 0644 }));
} // namespace sv::test
