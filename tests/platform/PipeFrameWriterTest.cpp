// The host's pipe is its user's alone from the moment its FIFOs exist: what
// JUCE's create finds at the pipe's names decides whether the pipe is made.
#include "platform/PipeFrameWriter.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace sv
{
namespace
{
using platform::PipeFrameWriter;
using test::giveToOtherAccount;
using test::makeTempFolder;
using test::modeOf;
using test::otherAccount;
using test::OtherAccountOpen;
using test::otherAccountOpens;

/** The server end of a pipe, as the host's connection makes it. */
class ServerEnd final : public juce::InterprocessConnection
{
public:
    ServerEnd() : juce::InterprocessConnection (false, 0xf2b49e2c) {}
    ~ServerEnd() override { disconnect (-1, Notify::no); }

    bool create (const juce::String& name) { return createPipe (name, -1, false); }

    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock&) override {}
};

struct Found
{
    bool exists = false;
    bool ownFifo = false;
    mode_t mode = 0;
    ino_t inode = 0;
};

Found lookAt (const std::string& path)
{
    struct stat info {};

    if (::lstat (path.c_str(), &info) != 0)
        return {};

    return { true, S_ISFIFO (info.st_mode) && info.st_uid == ::geteuid(), info.st_mode & 07777, info.st_ino };
}

// What may be at the pipe's two names before the host creates its pipe.
struct HostFifoCase
{
    const char* name;
    bool needsOtherAccount;
    bool used;
};

// The case's name, also in CTest's test name (instead of its raw bytes).
void PrintTo (const HostFifoCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostPipeOwnerTest : public ::testing::TestWithParam<HostFifoCase> {};

TEST_P (HostPipeOwnerTest, JuceFindsFifosOfTheUserAloneOrNothingIsCreated)
{
    const auto& row = GetParam();

    if (row.needsOtherAccount && otherAccount() == nullptr)
        GTEST_SKIP() << "needs root to make a pipe of another account";

    const auto folder = makeTempFolder ("pipe");
    const auto name = folder.getChildFile ("svStandalone").getFullPathName();
    const std::string paths[] = { name.toStdString() + "_in", name.toStdString() + "_out" };
    const auto elsewhere = folder.getChildFile ("elsewhere").getFullPathName().toStdString();
    const juce::String kind (row.name);

    // The other account reaches what is open to it in this folder, so its
    // refusal below comes from the FIFOs' own modes.
    if (otherAccount() != nullptr)
    {
        const auto probe = elsewhere + "_probe";
        ASSERT_EQ (::mkfifo (probe.c_str(), 0600), 0);
        ASSERT_EQ (::chmod (probe.c_str(), 0666), 0);
        ASSERT_EQ (otherAccountOpens (probe), OtherAccountOpen::opened);
    }

    // Held open by the test: the descriptor that another account could have
    // taken while the FIFO was open to it.
    int earlierOpen[2] = { -1, -1 };

    for (int i = 0; i < 2; ++i)
    {
        const auto& path = paths[i];

        if (kind == "LinksToOwnFifos")
        {
            const auto target = elsewhere + (i == 0 ? "_in" : "_out");
            ASSERT_EQ (::mkfifo (target.c_str(), 0600), 0);
            ASSERT_EQ (::chmod (target.c_str(), 0666), 0);
            ASSERT_EQ (::symlink (target.c_str(), path.c_str()), 0);
        }
        else if (kind == "PlainFiles")
        {
            ASSERT_TRUE (juce::File (path).replaceWithText ("not a pipe"));
        }
        else if (kind == "AnotherAccountsOutSide" && i == 0)
        {
            continue; // nothing at "_in": what the host makes there must not be left behind
        }
        else if (kind != "Nothing")
        {
            ASSERT_EQ (::mkfifo (path.c_str(), 0600), 0);
            ASSERT_EQ (::chmod (path.c_str(), kind == "OwnFifosForTheUserAlone" ? 0600 : 0666), 0);
            earlierOpen[i] = ::open (path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE (earlierOpen[i], 0);

            if (kind.startsWith ("AnotherAccounts"))
            {
                ASSERT_TRUE (giveToOtherAccount (path));
            }
        }
    }

    const Found before[] = { lookAt (paths[0]), lookAt (paths[1]) };
    const auto targetModes = std::make_pair (modeOf (elsewhere + "_in"), modeOf (elsewhere + "_out"));

    ServerEnd server;
    bool created = false;
    Found atCreate[2];

    const bool ok = PipeFrameWriter::createForOwnerOnly (name, [&]
    {
        // The moment JUCE makes its FIFOs (mode 0666 less the umask) unless they exist.
        atCreate[0] = lookAt (paths[0]);
        atCreate[1] = lookAt (paths[1]);
        created = true;
        return server.create (name);
    });

    EXPECT_EQ (ok, row.used);
    EXPECT_EQ (created, row.used) << "JUCE's create runs only over FIFOs of the user alone";

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (paths[i]);
        const auto after = lookAt (paths[i]);

        if (row.used)
        {
            EXPECT_TRUE (atCreate[i].ownFifo);
            EXPECT_EQ (atCreate[i].mode, 0600);
            EXPECT_EQ (atCreate[i].inode, after.inode) << "nothing made the FIFO anew after JUCE's create";
            EXPECT_EQ (after.mode, 0600);

            if (earlierOpen[i] >= 0)
            {
                // A FIFO that was open to others is a new one: an earlier
                // open reaches nothing that the host sends or reads.
                struct stat held {};
                ASSERT_EQ (::fstat (earlierOpen[i], &held), 0);
                EXPECT_EQ (held.st_ino == after.inode, before[i].mode == 0600);
            }

            if (otherAccount() != nullptr)
            {
                EXPECT_EQ (otherAccountOpens (paths[i]), OtherAccountOpen::refused);
            }
        }
        else
        {
            // Left exactly as found, and nothing of the host's left behind.
            EXPECT_EQ (after.exists, before[i].exists);
            EXPECT_EQ (after.mode, before[i].mode);
            EXPECT_EQ (after.inode, before[i].inode);
        }
    }

    // Not followed, not narrowed: the links' own FIFOs elsewhere keep their mode.
    EXPECT_EQ (std::make_pair (modeOf (elsewhere + "_in"), modeOf (elsewhere + "_out")), targetModes);

    for (auto descriptor : earlierOpen)
        if (descriptor >= 0)
            ::close (descriptor);
}

INSTANTIATE_TEST_SUITE_P (
    Names, HostPipeOwnerTest,
    ::testing::Values (HostFifoCase { "Nothing", false, true },
                       HostFifoCase { "OwnFifosForTheUserAlone", false, true },
                       HostFifoCase { "OwnFifosOpenToOthers", false, true },
                       HostFifoCase { "AnotherAccountsFifos", true, false },
                       HostFifoCase { "AnotherAccountsOutSide", true, false },
                       HostFifoCase { "LinksToOwnFifos", false, false },
                       HostFifoCase { "PlainFiles", false, false }));
} // namespace
} // namespace sv
