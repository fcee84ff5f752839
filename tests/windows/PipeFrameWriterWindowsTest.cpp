// The host's bounded frame writes over a real Windows named pipe, with the
// plug-in's side in a process of its own (ChildModes "pipe-peer").
#include "platform/PipeFrameWriter.h"
#include "tests/support/TestEnvironment.h"
#include "tests/windows/ChildModes.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

namespace
{
using sv::platform::PipeFrameWriter;
using sv::test::ChildModes::framePayload;

constexpr juce::uint32 magic = 0xf2b49e2c;

// The host's end: creates the pipe, collects what the peer says.
class HostEnd final : public juce::InterprocessConnection
{
public:
    explicit HostEnd (juce::String pipeName = "sv-win-test-" + juce::String::toHexString (juce::Random().nextInt64()))
        : juce::InterprocessConnection (false, magic), name (std::move (pipeName))
    {
    }

    ~HostEnd() override { disconnect(); }

    juce::StringArray heard()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return received;
    }

    /** Waits until the peer has said the text, for as long as the peer runs. */
    bool waitFor (const juce::String& text, juce::ChildProcess& peer)
    {
        for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) sv::test::hungTestMs; juce::Time::getMillisecondCounter() < end;)
        {
            // Looked at first: what the peer said before it ended still counts.
            const auto ended = ! peer.isRunning();

            if (heard().contains (text))
                return true;

            if (ended)
            {
                ADD_FAILURE() << "the peer ended (exit code " << peer.getExitCode() << ") before it said \"" << text
                              << "\": " << peer.readAllProcessOutput();
                return false;
            }

            juce::Thread::sleep (5);
        }
        return false;
    }

    /** Creates the pipe under a name of its own, for this user only, as the
        host does. */
    bool createOwnPipe()
    {
        return PipeFrameWriter::createForOwnerOnly (name, [this] { return createPipe (name, -1, false); });
    }

    /** Creates the pipe and starts the peer process in the given mode (with
        its extra arguments); null unless the peer says it is ready. */
    std::unique_ptr<juce::ChildProcess> startPeer (juce::StringArray modeAndArguments)
    {
        if (! createOwnPipe())
            return nullptr;

        modeAndArguments.insert (0, name);
        modeAndArguments.insert (0, "pipe-peer");
        auto peer = sv::test::ChildModes::start (modeAndArguments);
        return peer != nullptr && waitFor ("ready", *peer) ? std::move (peer) : nullptr;
    }

    const juce::String name;
    PipeFrameWriter writer { *this };

private:
    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock& message) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        received.add (message.toString());
    }

    std::mutex mutex;
    juce::StringArray received;
};

juce::MemoryBlock text (const char* t)
{
    return { t, std::strlen (t) };
}
} // namespace

TEST (PipeFrameWriterWindowsTest, FramesOfEverySizeArriveWholeAndInOrder)
{
    HostEnd host;
    const auto& name = host.name;
    auto peer = host.startPeer ({ "read" });
    ASSERT_NE (peer, nullptr);

    const int sizes[] = { 8, 100, 4088, 4096, 70000, 9 };

    for (int i = 0; i < (int) std::size (sizes); ++i)
        EXPECT_EQ (host.writer.write (name, magic, framePayload (i, sizes[i]), 30000), PipeFrameWriter::Result::written) << sizes[i];

    for (int i = 0; i < (int) std::size (sizes); ++i)
        EXPECT_TRUE (host.waitFor ("got " + juce::String (i) + " whole", *peer)) << sizes[i];

    EXPECT_EQ (host.writer.write (name, magic, text ("quit"), 30000), PipeFrameWriter::Result::written);
    EXPECT_TRUE (peer->waitForProcessToFinish (sv::test::hungTestMs));
    EXPECT_EQ (peer->getExitCode(), 0u);
    EXPECT_FALSE (host.heard().joinIntoString ("|").contains ("cut"));
}


namespace
{
juce::File goOnFileFor (const juce::String& pipeName)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (pipeName + ".go");
}
} // namespace

// A peer that stops reading, before a frame or part-way through one, costs
// at most the frames sent while its pipe was still full, never the framing:
// once it reads on it gets every frame that was not dropped, each whole.
TEST (PipeFrameWriterWindowsTest, AStalledPeerHearsEveryFrameWholeOnceItReadsOn)
{
    for (auto* behaviour : { "stall", "stall-mid" })
    {
        SCOPED_TRACE (behaviour);
        HostEnd host;
        const auto& name = host.name;
        const auto goOn = goOnFileFor (name);
        auto peer = host.startPeer ({ behaviour, goOn.getFullPathName() });
        ASSERT_NE (peer, nullptr);

        // Frames go until one does not go out whole in time: that one is
        // late, not lost.
        juce::Array<int> sent;
        auto result = PipeFrameWriter::Result::written;

        for (int i = 0; i < 64 && result == PipeFrameWriter::Result::written; ++i)
        {
            result = host.writer.write (name, magic, framePayload (i, 16000), 1000);
            sent.add (i);
        }

        ASSERT_NE (result, PipeFrameWriter::Result::written) << "the stalled peer took every frame";
        EXPECT_EQ (result, PipeFrameWriter::Result::deferred);

        if (juce::String (behaviour) == "stall-mid")
            ASSERT_TRUE (host.waitFor ("stalled", *peer)) << "the peer did not stop inside the frame";

        // While the late frame holds the pipe, a new one is dropped whole.
        EXPECT_EQ (host.writer.write (name, magic, framePayload (50, 100), 300), PipeFrameWriter::Result::timedOut);

        goOn.create();

        const int sizes[] = { 100, 20000, 50 };

        for (int i = 0; i < (int) std::size (sizes); ++i)
        {
            EXPECT_EQ (host.writer.write (name, magic, framePayload (100 + i, sizes[i]), 30000), PipeFrameWriter::Result::written);
            sent.add (100 + i);
        }

        EXPECT_TRUE (host.waitFor ("got 102 whole", *peer));

        for (auto i : sent)
            EXPECT_TRUE (host.heard().contains ("got " + juce::String (i) + " whole")) << i;

        const auto heard = host.heard().joinIntoString ("|");
        EXPECT_FALSE (heard.contains ("got 50")) << heard;
        EXPECT_FALSE (heard.contains ("cut")) << heard;
        EXPECT_FALSE (heard.contains ("bad magic")) << heard;

        host.writer.write (name, magic, text ("quit"), 30000);
        EXPECT_TRUE (peer->waitForProcessToFinish (sv::test::hungTestMs));
        goOn.deleteFile();
    }
}

// JUCE's server end waits for the next client once its peer has gone; a
// write must then report the peer gone rather than wait for a newcomer.
TEST (PipeFrameWriterWindowsTest, APeerThatLeftIsReportedGone)
{
    for (auto* behaviour : { "leave", "leave-mid" })
    {
        SCOPED_TRACE (behaviour);
        HostEnd host;
        const auto& name = host.name;
        const auto goOn = goOnFileFor (name);
        auto peer = host.startPeer ({ behaviour, goOn.getFullPathName() });
        ASSERT_NE (peer, nullptr);

        // "leave-mid" goes while a frame is part-way out.
        if (juce::String (behaviour) == "leave-mid")
        {
            EXPECT_EQ (host.writer.write (name, magic, framePayload (0, 16000), 1000), PipeFrameWriter::Result::deferred);
            ASSERT_TRUE (host.waitFor ("stalled", *peer));
        }

        goOn.create();

        ASSERT_TRUE (peer->waitForProcessToFinish (sv::test::hungTestMs));

        EXPECT_EQ (host.writer.write (name, magic, text ("hello"), 20000), PipeFrameWriter::Result::noReader);
        EXPECT_EQ (host.writer.write (name, magic, text ("hello"), 20000), PipeFrameWriter::Result::noReader);
        goOn.deleteFile();
    }
}

namespace
{
/** The user this test runs as. */
std::vector<unsigned char> thisUser()
{
    std::vector<unsigned char> user;
    HANDLE token = nullptr;

    if (OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
    {
        DWORD size = 0;
        GetTokenInformation (token, TokenUser, nullptr, 0, &size);
        user.resize (size);

        if (size == 0 || ! GetTokenInformation (token, TokenUser, user.data(), size, &size))
            user.clear();

        CloseHandle (token);
    }

    return user;
}

PSID sidOf (std::vector<unsigned char>& tokenUser)
{
    return tokenUser.empty() ? nullptr : reinterpret_cast<TOKEN_USER*> (tokenUser.data())->User.Sid;
}

juce::String systemName (const juce::String& pipeName)
{
    return "\\\\.\\pipe\\" + pipeName;
}

/** What a client that opens the pipe is shown of its security: whether this
    user owns it, and whether its access list lets in this user alone. */
struct PipeSecurity
{
    bool ownedByThisUser = false;
    bool onlyThisUser = false;
    juce::String description;
};

PipeSecurity securityOf (const juce::String& pipeName)
{
    PipeSecurity security;
    auto user = thisUser();
    auto handle = CreateFileW (systemName (pipeName).toWideCharPointer(), READ_CONTROL, 0, nullptr, OPEN_EXISTING, 0, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
    {
        security.description = "could not open: " + juce::String ((int) GetLastError());
        return security;
    }

    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    if (GetSecurityInfo (handle, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                         &owner, nullptr, &dacl, nullptr, &descriptor) == ERROR_SUCCESS)
    {
        security.ownedByThisUser = owner != nullptr && EqualSid (owner, sidOf (user));
        security.description = "owner " + juce::String (security.ownedByThisUser ? "this user" : "someone else");

        if (dacl == nullptr)
        {
            security.description << ", no access list (open to all)";
        }
        else
        {
            security.description << ", " << (int) dacl->AceCount << " entries";
            void* ace = nullptr;

            security.onlyThisUser = dacl->AceCount == 1 && GetAce (dacl, 0, &ace)
                                    && static_cast<ACE_HEADER*> (ace)->AceType == ACCESS_ALLOWED_ACE_TYPE
                                    && EqualSid (&static_cast<ACCESS_ALLOWED_ACE*> (ace)->SidStart, sidOf (user));
        }

        LocalFree (descriptor);
    }

    CloseHandle (handle);
    return security;
}

/** A pipe instance made by the test itself, as JUCE makes its own, with the
    given security (null: the default). */
HANDLE makePipe (const juce::String& pipeName, PSECURITY_DESCRIPTOR descriptor)
{
    SECURITY_ATTRIBUTES attributes { sizeof (attributes), descriptor, FALSE };
    return CreateNamedPipeW (systemName (pipeName).toWideCharPointer(),
                             PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, 0, PIPE_UNLIMITED_INSTANCES,
                             4096, 4096, 0, descriptor != nullptr ? &attributes : nullptr);
}
} // namespace

// The pipe is the host's user's alone, also when a pipe that the host made
// earlier under the name is still open: no other account can open it.
TEST (PipeFrameWriterWindowsTest, OnlyThisUserCanOpenThePipe)
{
    for (bool previousPipeThere : { false, true })
    {
        SCOPED_TRACE (previousPipeThere ? "an earlier pipe is still open" : "a new pipe");
        const auto name = "sv-win-test-" + juce::String::toHexString (juce::Random().nextInt64());
        auto previous = INVALID_HANDLE_VALUE;

        if (previousPipeThere)
            ASSERT_TRUE (PipeFrameWriter::createForOwnerOnly (name, [&] { return (previous = makePipe (name, nullptr)) != INVALID_HANDLE_VALUE; }));

        HostEnd host (name);
        ASSERT_TRUE (host.createOwnPipe());

        const auto security = securityOf (name);
        EXPECT_TRUE (security.ownedByThisUser) << security.description;
        EXPECT_TRUE (security.onlyThisUser) << security.description;

        if (previous != INVALID_HANDLE_VALUE)
            CloseHandle (previous);
    }
}

// Another account that made a pipe of the name first (and lets everyone in)
// would read and write what the host's pipe carries: the host does not use it.
TEST (PipeFrameWriterWindowsTest, APipeAnotherAccountMadeFirstIsNotUsed)
{
    const auto name = "sv-win-test-" + juce::String::toHexString (juce::Random().nextInt64());

    // Owned by the system account, open to everyone.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE (ConvertStringSecurityDescriptorToSecurityDescriptorW (L"O:SYD:P(A;;FA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr));
    auto squatter = makePipe (name, descriptor);
    LocalFree (descriptor);

    if (squatter == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "Wine does not let this process make a pipe owned by another account (error " << GetLastError() << ")";

    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR actual = nullptr;
    PSID system = nullptr;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    ASSERT_TRUE (AllocateAndInitializeSid (&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system));
    const bool ownedBySystem = GetSecurityInfo (squatter, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                                nullptr, nullptr, nullptr, &actual) == ERROR_SUCCESS
                               && owner != nullptr && EqualSid (owner, system);
    LocalFree (actual);
    FreeSid (system);

    if (! ownedBySystem)
    {
        CloseHandle (squatter);
        GTEST_SKIP() << "Wine gave the pipe this process as its owner, not the account asked for";
    }

    bool created = false;
    EXPECT_FALSE (PipeFrameWriter::createForOwnerOnly (name, [&created] { return created = true; }));
    EXPECT_FALSE (created) << "the host's end joined the other account's pipe";

    CloseHandle (squatter);
}
