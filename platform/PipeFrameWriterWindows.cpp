#include "platform/PipeFrameWriter.h"
#include "platform/PipeServerCheck.h"

#include <windows.h>
#include <aclapi.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace sv::platform
{
namespace
{
juce::String legalNameOf (const juce::String& pipeName)
{
    return juce::File::createLegalFileName (pipeName); // as JUCE names the pipe
}

// JUCE's server end waits for the next client once its peer has closed its
// end, and a write then waits for that next client: a pipe that listens
// again has lost its peer.
bool peerLeft (const juce::String& pipeName)
{
    return pipeServerListening (legalNameOf (pipeName).toStdString());
}

/** The user this process runs as, as a SID that lives as long as the object. */
class ProcessUser final
{
public:
    ProcessUser()
    {
        HANDLE token = nullptr;

        if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
            return;

        DWORD size = 0;
        GetTokenInformation (token, TokenUser, nullptr, 0, &size);
        buffer.resize (size);

        if (size == 0 || ! GetTokenInformation (token, TokenUser, buffer.data(), size, &size))
            buffer.clear();

        CloseHandle (token);
    }

    PSID sid() const { return buffer.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*> (buffer.data())->User.Sid; }

private:
    std::vector<unsigned char> buffer;
};

/** A DACL with one entry: full access for the given user. */
class OwnerOnlyAcl final
{
public:
    explicit OwnerOnlyAcl (PSID user)
    {
        if (user == nullptr)
            return;

        EXPLICIT_ACCESS_W entry {};
        entry.grfAccessPermissions = FILE_ALL_ACCESS;
        entry.grfAccessMode = SET_ACCESS;
        entry.grfInheritance = NO_INHERITANCE;
        entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        entry.Trustee.TrusteeType = TRUSTEE_IS_USER;
        entry.Trustee.ptstrName = static_cast<LPWSTR> (user);

        if (SetEntriesInAclW (1, &entry, nullptr, &acl) != ERROR_SUCCESS)
            acl = nullptr;
    }

    ~OwnerOnlyAcl()
    {
        if (acl != nullptr)
            LocalFree (acl);
    }

    PACL get() const { return acl; }

private:
    PACL acl = nullptr;
    JUCE_DECLARE_NON_COPYABLE (OwnerOnlyAcl)
};

/** An instance of the named pipe of our own, held while JUCE adds its
    instance. The security of a named pipe belongs to the pipe, not to one
    instance: the first instance sets it and later ones share it. JUCE
    creates its instance with the default security, which lets every account
    open the pipe for reading, and it cannot be given any other. So this
    instance comes first, created for this user alone, and JUCE's instance
    joins a pipe that only this user can open. */
class OwnerOnlyInstance final
{
public:
    explicit OwnerOnlyInstance (const juce::String& pipeName)
    {
        if (user.sid() == nullptr || acl.get() == nullptr)
            return;

        SECURITY_DESCRIPTOR descriptor {};

        if (! InitializeSecurityDescriptor (&descriptor, SECURITY_DESCRIPTOR_REVISION)
            || ! SetSecurityDescriptorOwner (&descriptor, user.sid(), FALSE)
            || ! SetSecurityDescriptorDacl (&descriptor, TRUE, acl.get(), FALSE)
            || ! SetSecurityDescriptorControl (&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
            return;

        SECURITY_ATTRIBUTES attributes { sizeof (attributes), &descriptor, FALSE };
        const auto name = "\\\\.\\pipe\\" + legalNameOf (pipeName);

        // The same kind of instance that JUCE creates (a pipe's instances must
        // agree), with the right to read and set the pipe's security.
        handle = CreateNamedPipeW (name.toWideCharPointer(),
                                   PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | READ_CONTROL | WRITE_DAC, 0,
                                   PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, &attributes);
    }

    ~OwnerOnlyInstance()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle (handle);
    }

    /** True when the pipe is this user's and only this user can open it. A
        pipe that existed already (one of ours whose old peer still holds it,
        or one that another account made first) kept its security: it counts
        only when this user owns it, and is then limited again. */
    bool ownedAndLimited() const
    {
        if (handle == INVALID_HANDLE_VALUE)
            return false; // another account's pipe that does not let us add an instance

        PSID owner = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;

        if (GetSecurityInfo (handle, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION,
                             &owner, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
            return false;

        const bool ours = owner != nullptr && EqualSid (owner, user.sid());
        LocalFree (descriptor);

        return ours
               && SetSecurityInfo (handle, SE_KERNEL_OBJECT,
                                   DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                   nullptr, nullptr, acl.get(), nullptr) == ERROR_SUCCESS;
    }

private:
    ProcessUser user;
    OwnerOnlyAcl acl { user.sid() };
    HANDLE handle = INVALID_HANDLE_VALUE;

    JUCE_DECLARE_NON_COPYABLE (OwnerOnlyInstance)
};

constexpr int pollIntervalMs = 10;
} // namespace

// JUCE's write on Windows cancels itself at its time-out, and cancelling
// takes back what the peer has not read of the frame yet: the peer would
// then read the next frame's bytes as this one's rest. So frames go out on
// this thread through the connection's own send (no time-out, one frame at
// a time, in order): a frame that is late still goes out whole, ahead of the
// next one, once the peer reads on; it ends only with the pipe.
struct PipeFrameWriter::Sender
{
    explicit Sender (juce::InterprocessConnection& connection)
        : thread ([this, &connection] { run (connection); })
    {
    }

    ~Sender()
    {
        {
            std::lock_guard<std::mutex> hold (lock);
            quit = true;
        }
        changed.notify_all();
        thread.join();
    }

    void run (juce::InterprocessConnection& connection)
    {
        std::unique_lock<std::mutex> hold (lock);

        for (;;)
        {
            changed.wait (hold, [this] { return quit || queued; });

            if (quit)
                return;

            juce::MemoryBlock payload;
            payload.swapWith (frame);
            queued = false;
            sending = true;
            const auto pipeOfFrame = generation;

            hold.unlock();
            const auto sent = connection.sendMessage (payload);
            hold.lock();

            sending = false;

            // A send fails only on a broken or closed pipe.
            if (! sent && pipeOfFrame == generation)
                failed = true;

            changed.notify_all();
        }
    }

    /** Waits until no frame is queued or under way: written, or noReader
        when one failed or the peer left; timedOut at the deadline. */
    Result waitUntilIdle (std::unique_lock<std::mutex>& hold, const juce::String& pipeName, juce::uint32 deadline)
    {
        for (;;)
        {
            if (failed)
                return Result::noReader;

            if (! queued && ! sending)
                return Result::written;

            const auto now = juce::Time::getMillisecondCounter();

            if (now >= deadline)
                return Result::timedOut;

            changed.wait_for (hold, std::chrono::milliseconds (juce::jmin ((juce::uint32) pollIntervalMs, deadline - now)));

            if (failed || (! queued && ! sending))
                continue;

            hold.unlock();
            const auto left = peerLeft (pipeName);
            hold.lock();

            if (left)
                return Result::noReader;
        }
    }

    std::mutex lock;
    std::condition_variable changed;
    juce::MemoryBlock frame;
    bool queued = false, sending = false, failed = false, quit = false;
    int generation = 0; // counts close(): what an old pipe's send reports is no news about the next pipe
    std::thread thread;
};

PipeFrameWriter::PipeFrameWriter (juce::InterprocessConnection& connection) : connection (connection)
{
}

PipeFrameWriter::~PipeFrameWriter()
{
    close();
}

void PipeFrameWriter::close()
{
    unsent.reset();

    if (sender == nullptr)
        return;

    std::lock_guard<std::mutex> hold (sender->lock);
    ++sender->generation;
    sender->frame.reset();
    sender->queued = false;
    sender->failed = false;
}

bool PipeFrameWriter::createForOwnerOnly (const juce::String& pipeName, const std::function<bool()>& create)
{
    OwnerOnlyInstance reserved (pipeName);

    // Held until JUCE's instance exists; closed on return, leaving JUCE's
    // instance as the pipe's only one.
    return reserved.ownedAndLimited() && create();
}

PipeFrameWriter::Result PipeFrameWriter::write (const juce::String& pipeName, juce::uint32,
                                                const juce::MemoryBlock& payload, int timeoutMs)
{
    // The frame's magic number is the connection's own: both are the host's.
    auto* pipe = connection.getPipe();

    if (pipe == nullptr || ! pipe->isOpen())
        return Result::noReader;

    if (sender == nullptr)
        sender = std::make_unique<Sender> (connection);

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    std::unique_lock<std::mutex> hold (sender->lock);

    // A late frame still under way must go first; while it is, this one is dropped.
    if (auto before = sender->waitUntilIdle (hold, pipeName, deadline); before != Result::written)
        return before;

    sender->frame = payload;
    sender->queued = true;
    sender->changed.notify_all();

    const auto result = sender->waitUntilIdle (hold, pipeName, deadline);
    return result == Result::timedOut ? Result::deferred : result;
}
} // namespace sv::platform
