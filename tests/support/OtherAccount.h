#pragma once

// Another account on this machine ("nobody"), for tests run as root: it owns
// the objects that must not be used, and tries to open what must be closed
// to it. Header-only and free of JUCE, so that the relay's tests, which carry
// the plug-in's own JUCE, use it too.

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sv::test
{
/** The other account, or null where the tests do not run as root. */
inline const passwd* otherAccount()
{
    return ::getuid() == 0 ? ::getpwnam ("nobody") : nullptr;
}

/** Gives the object at path (a link itself, not what it leads to) to the other account. */
inline bool giveToOtherAccount (const std::string& path)
{
    auto* other = otherAccount();
    return other != nullptr && ::lchown (path.c_str(), other->pw_uid, other->pw_gid) == 0;
}

/** The mode of the object at path (of a link itself), or 0 when there is none. */
inline mode_t modeOf (const std::string& path)
{
    struct stat info {};
    return ::lstat (path.c_str(), &info) == 0 ? info.st_mode : 0;
}

enum class OtherAccountOpen
{
    refused,  ///< neither for reading nor for writing
    opened,   ///< for reading or writing (a FIFO without a peer counts once past its permission check)
    untried   ///< no other account to try as
};

/** Whether the other account can open the file or FIFO at path, without
    blocking, for reading or for writing. Tried in a child process that
    becomes that account and only makes system calls. */
inline OtherAccountOpen otherAccountOpens (const std::string& path)
{
    auto* other = otherAccount();

    if (other == nullptr)
        return OtherAccountOpen::untried;

    const auto uid = other->pw_uid;
    const auto gid = other->pw_gid;
    const pid_t child = ::fork();

    if (child == 0)
    {
        if (::setgroups (0, nullptr) != 0 || ::setgid (gid) != 0 || ::setuid (uid) != 0)
            ::_exit (2);

        for (int flags : { O_RDONLY | O_NONBLOCK, O_WRONLY | O_NONBLOCK })
        {
            const int descriptor = ::open (path.c_str(), flags);

            // Writing to a FIFO that nobody reads fails with ENXIO, past the permission check.
            if (descriptor >= 0 || errno != EACCES)
                ::_exit (1);
        }

        ::_exit (0);
    }

    int status = 0;

    if (child < 0 || ::waitpid (child, &status, 0) != child || ! WIFEXITED (status) || WEXITSTATUS (status) == 2)
        return OtherAccountOpen::untried;

    return WEXITSTATUS (status) == 0 ? OtherAccountOpen::refused : OtherAccountOpen::opened;
}
} // namespace sv::test
