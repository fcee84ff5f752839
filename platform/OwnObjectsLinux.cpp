/*
 * Checks and narrows FIFOs and other objects in shared places through descriptors rather than
 * names, so that each check holds for the very object that was opened. openOwnFifo is the common
 * gate: isOwnFifoForOwnerOnly and makeOwnFifo both go through it and then read the mode bits of
 * what it returns, while limitToOwner narrows an object already held open. Failures come back as
 * readable refusals carrying the errno text, and an empty string means success.
 */
#include "platform/OwnObjectsLinux.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv::platform
{
namespace
{
constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

std::string because (const std::string& what, const char* failed)
{
    return what + " " + failed + ": " + std::strerror (errno);
}
} // namespace

std::string belongsToAnotherAccount (unsigned userId)
{
    return " belongs to another account (user id " + std::to_string (userId) + ")";
}

int openOwnFifo (const std::string& path, std::string& refusal)
{
    // O_PATH opens neither end of a FIFO; O_NOFOLLOW gives a link itself.
    const int descriptor = ::open (path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);

    if (descriptor < 0)
    {
        // A missing name is not a refusal: -1 with an empty refusal lets makeOwnFifo try to create
        // the FIFO instead.
        refusal = errno == ENOENT ? std::string() : because (path, "cannot be examined");
        return -1;
    }

    struct stat info {};

    // Each failing branch falls through to close the descriptor; only a FIFO owned by the
    // effective user is handed back open.
    if (::fstat (descriptor, &info) != 0)
        refusal = because (path, "cannot be examined");
    else if (S_ISLNK (info.st_mode))
        refusal = path + " is a link";
    else if (! S_ISFIFO (info.st_mode))
        refusal = path + " is not a pipe";
    else if (info.st_uid != ::geteuid())
        refusal = path + belongsToAnotherAccount (info.st_uid);
    else
        return descriptor;

    ::close (descriptor);
    return -1;
}

bool isOwnFifoForOwnerOnly (const std::string& path)
{
    std::string refusal;
    const int descriptor = openOwnFifo (path, refusal);

    if (descriptor < 0)
        return false;

    struct stat info {};
    // Any group or other bit counts against it, so mode 0640 gives false while 0600 gives true.
    const bool ownerOnlyNow = ::fstat (descriptor, &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    ::close (descriptor);
    return ownerOnlyNow;
}

std::string limitToOwner (int descriptor, const std::string& what)
{
    struct stat info {};

    if (::fstat (descriptor, &info) != 0)
        return because (what, "cannot be examined");

    // Already free of group and other bits, so nothing is changed and success is reported.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return {};

    const int flags = ::fcntl (descriptor, F_GETFL);

    if (flags == -1)
        return because (what, "cannot be examined");

    // fchmod refuses O_PATH descriptors; the descriptor's own entry in /proc
    // reaches exactly the object it holds, whatever its name now leads to.
    const bool limited = (flags & O_PATH) == 0
                             ? ::fchmod (descriptor, ownerOnly) == 0
                             : ::chmod (("/proc/self/fd/" + std::to_string (descriptor)).c_str(), ownerOnly) == 0;

    return limited ? std::string() : because (what, "cannot be limited to this user");
}

std::string makeOwnFifo (const std::string& path, bool& made)
{
    made = false;

    // A few rounds, in case the name comes and goes while it is looked at.
    for (int round = 0; round < 3; ++round)
    {
        // The umask can only narrow 0600.
        if (::mkfifo (path.c_str(), ownerOnly) == 0)
        {
            made = true;
            return {};
        }

        // Any failure other than an existing name ends the call; EEXIST means there is something
        // to examine.
        if (errno != EEXIST)
            return because (path, "cannot be made");

        std::string refusal;
        const int descriptor = openOwnFifo (path, refusal);

        if (descriptor < 0)
        {
            if (! refusal.empty())
                return refusal;

            // The name vanished between mkfifo and open, so the next round tries to create it
            // again.
            continue;
        }

        struct stat info {};
        const bool examined = ::fstat (descriptor, &info) == 0;
        ::close (descriptor);

        if (! examined)
            return because (path, "cannot be examined");

        // An existing FIFO already at 0600 or narrower is kept as it is, and made stays false.
        if ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
            return {};

        // Our FIFO that was open to others is removed so the next round recreates it; ENOENT means
        // it is already gone.
        if (::unlink (path.c_str()) != 0 && errno != ENOENT)
            return because (path, "cannot be replaced");
    }

    // Three rounds in which creation kept losing to changes of the name end in a refusal.
    return path + " cannot be made: it keeps changing";
}
} // namespace sv::platform
