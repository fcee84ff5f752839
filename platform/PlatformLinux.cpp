#include "Platform.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sv::platform
{
namespace
{
namespace fs = std::filesystem;

std::string envOr (const char* name, const std::string& fallback)
{
    const char* value = std::getenv (name);
    return value != nullptr && *value != 0 ? std::string (value) : fallback;
}

std::string homeFolder()
{
    return envOr ("HOME", "/tmp");
}

// Registry key names are not case-sensitive.
bool sameIgnoringCase (const std::string& a, const std::string& b)
{
    return a.size() == b.size()
        && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) { return std::tolower ((unsigned char) x) == std::tolower ((unsigned char) y); });
}

void writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        auto written = ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return;

        data += written;
        size -= (size_t) written;
    }
}

// A name in the abstract socket namespace leaves no file behind when the
// running instance dies. It is scoped by the settings folder, so test runs
// with their own HOME never meet a real instance.
sockaddr_un instanceAddress (const std::string& appName, socklen_t& length)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;

    auto scope = std::hash<std::string>() (userAppDataFolder());
    auto name = "sonvella." + appName + "." + std::to_string (scope);
    name = name.substr (0, sizeof (address.sun_path) - 2);

    std::memcpy (address.sun_path + 1, name.data(), name.size());
    length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

// Abstract socket names are shared by every user of the machine: a command
// line is taken only from, and handed only to, a process of this user.
bool peerIsThisUser (int fd)
{
    ucred credentials {};
    socklen_t size = sizeof (credentials);
    return ::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::geteuid();
}

class UnixInstanceListener final : public InstanceListener
{
public:
    UnixInstanceListener (int fd, std::function<void (std::string)> callback)
        : listenFd (fd), onCommandLine (std::move (callback))
    {
        if (::pipe2 (wakePipe, O_CLOEXEC) == 0)
            thread = std::thread ([this] { run(); });
    }

    ~UnixInstanceListener() override
    {
        if (thread.joinable())
        {
            writeAll (wakePipe[1], "x", 1);
            thread.join();
        }

        ::close (wakePipe[0]);
        ::close (wakePipe[1]);
        ::close (listenFd);
    }

private:
    void run()
    {
        for (;;)
        {
            pollfd fds[2] = { { listenFd, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };

            if (::poll (fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }

            if (fds[1].revents != 0)
                return;

            int client = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);

            if (client < 0)
                continue;

            if (peerIsThisUser (client))
                onCommandLine (readCommandLine (client));

            ::close (client);
        }
    }

    // A command line is small; anything past this limit is not one.
    static constexpr size_t maxCommandLine = 64 * 1024;

    static std::string readCommandLine (int client)
    {
        std::string text;
        char buffer[4096];

        for (;;)
        {
            pollfd fd { client, POLLIN, 0 };

            if (::poll (&fd, 1, 2000) <= 0)
                break;

            auto got = ::read (client, buffer, sizeof (buffer));

            if (got <= 0)
                break;

            text.append (buffer, (size_t) got);

            if (text.size() >= maxCommandLine)
            {
                text.resize (maxCommandLine);
                break;
            }
        }

        return text;
    }

    int listenFd;
    int wakePipe[2] { -1, -1 };
    std::function<void (std::string)> onCommandLine;
    std::thread thread;
};

bool isExecutableFile (const std::string& path)
{
    struct stat info {};
    return ::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::access (path.c_str(), X_OK) == 0;
}

// Starts the program at path with no arguments and its own folder as working
// folder, in a session of its own, as a child of an intermediate process that
// ends at once: it outlives the caller, never becomes its zombie, and needs
// no thread of the caller's (which may be a plug-in that is unloaded long
// before the program ends). No shell is involved. True once the program's
// image has replaced the child's.
bool startDetached (const std::string& path)
{
    // Between fork and exec a threaded process may only make async-signal-safe
    // calls: everything the children need is prepared before.
    const auto folder = fs::path (path).parent_path().string();
    const char* argv[] = { path.c_str(), nullptr };
    const int highestDescriptor = (int) std::min<long> (::sysconf (_SC_OPEN_MAX), 1 << 16);

    // Closed by a successful exec; otherwise it carries the child's errno.
    int report[2] { -1, -1 };

    if (::pipe2 (report, O_CLOEXEC) != 0)
        return false;

    const pid_t intermediate = ::fork();

    if (intermediate == 0)
    {
        ::setsid();

        const pid_t program = ::fork();

        if (program < 0)
        {
            const int error = errno;
            writeAll (report[1], reinterpret_cast<const char*> (&error), sizeof (error));
            ::_exit (1);
        }

        if (program == 0)
        {
            // Nothing of the caller's but its environment and standard streams:
            // no inherited pipes or devices, no blocked or ignored signals.
            for (int fd = 3; fd < highestDescriptor; ++fd)
                if (fd != report[1])
                    ::close (fd);

            sigset_t none;
            sigemptyset (&none);
            ::sigprocmask (SIG_SETMASK, &none, nullptr);

            struct sigaction standard {};
            standard.sa_handler = SIG_DFL;

            for (int signal = 1; signal < NSIG; ++signal)
                ::sigaction (signal, &standard, nullptr);

            int error = ::chdir (folder.c_str()) == 0 ? 0 : errno;

            if (error == 0)
            {
                ::execve (path.c_str(), const_cast<char* const*> (argv), environ);
                error = errno;
            }

            writeAll (report[1], reinterpret_cast<const char*> (&error), sizeof (error));
            ::_exit (127);
        }

        ::_exit (0);
    }

    ::close (report[1]);

    if (intermediate < 0)
    {
        ::close (report[0]);
        return false;
    }

    int status = 0;

    while (::waitpid (intermediate, &status, 0) < 0 && errno == EINTR)
        ;

    // Every copy of the writing end is gone once the program runs, or once the
    // intermediate could not start it: the read then ends.
    int error = 0;
    ssize_t got = 0;

    do
        got = ::read (report[0], &error, sizeof (error));
    while (got < 0 && errno == EINTR);

    ::close (report[0]);
    return got == 0;
}

// SIGTERM arrives in a signal handler, where almost nothing is allowed: the
// handler only writes one byte to a pipe that a normal thread waits on.
std::atomic<int> quitPipeWriteEnd { -1 };

extern "C" void onQuitSignal (int)
{
    auto savedErrno = errno;
    int fd = quitPipeWriteEnd.load();

    if (fd >= 0)
    {
        char byte = 'q';
        [[maybe_unused]] auto ignored = ::write (fd, &byte, 1);
    }

    errno = savedErrno;
}

class SignalQuitListener final : public QuitRequestListener
{
public:
    explicit SignalQuitListener (std::function<void()> callback)
        : onQuitRequest (std::move (callback))
    {
        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return;

        quitPipeWriteEnd = fds[1];

        struct sigaction action {};
        action.sa_handler = onQuitSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction (SIGTERM, &action, &previousTerm);
        sigaction (SIGHUP, &action, &previousHup);

        thread = std::thread ([this] { run(); });
    }

    ~SignalQuitListener() override
    {
        if (! thread.joinable())
            return;

        sigaction (SIGTERM, &previousTerm, nullptr);
        sigaction (SIGHUP, &previousHup, nullptr);
        quitPipeWriteEnd = -1;

        writeAll (fds[1], "s", 1);
        thread.join();
        ::close (fds[0]);
        ::close (fds[1]);
    }

private:
    void run()
    {
        for (;;)
        {
            char byte = 0;
            auto got = ::read (fds[0], &byte, 1);

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0 || byte == 's')
                return;

            onQuitRequest();
        }
    }

    std::function<void()> onQuitRequest;
    int fds[2] { -1, -1 };
    struct sigaction previousTerm {}, previousHup {};
    std::thread thread;
};
} // namespace

std::string readRegistryValue (const std::string& key)
{
    std::ifstream file (envOr ("SONVELLA_REGISTRY_FILE", "/etc/sonvella/registry"));

    if (! file.is_open())
        return {};

    std::string line, value;

    while (std::getline (file, line))
    {
        if (! line.empty() && line.back() == '\r')
            line.pop_back();

        auto equals = line.find ('=');

        if (equals != std::string::npos && equals == key.size() && sameIgnoringCase (line.substr (0, equals), key))
            value = line.substr (equals + 1);
    }

    return value;
}

bool openWithShell (const std::string& path)
{
    if (auto log = envOr ("SONVELLA_OPEN_LOG", {}); ! log.empty())
    {
        std::ofstream out (log, std::ios::app);
        out << path << '\n';
        return out.good();
    }

    // xdg-open opens a document with its type's program but never runs one,
    // so a program is started here, as the "open" verb does elsewhere.
    if (isExecutableFile (path))
        return startDetached (path);

    // The path goes to the opener as one argument: no shell sees it.
    const char* argv[] = { "xdg-open", path.c_str(), nullptr };
    pid_t pid = 0;

    if (posix_spawnp (&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*> (argv), environ) != 0)
        return false;

    // xdg-open hands over to the desktop and exits; reap it off the caller's thread.
    std::thread ([pid] { int status = 0; ::waitpid (pid, &status, 0); }).detach();
    return true;
}

std::string userAppDataFolder()
{
    return envOr ("XDG_CONFIG_HOME", homeFolder() + "/.config");
}

char pathSeparator()
{
    return '/';
}

namespace
{
// The library a bundle's loader looks for is named after the bundle: moving
// NAME.vst3 to OTHER.vst3 means renaming Contents/<arch>/NAME.so to OTHER.so.
// Returns the renames made, so that they can be undone.
std::vector<std::pair<fs::path, fs::path>> renameInnerLibraries (const fs::path& bundle, const std::string& fromStem,
                                                                 const std::string& toStem, bool& ok)
{
    std::vector<std::pair<fs::path, fs::path>> done;
    std::error_code error;
    ok = true;

    for (const auto& arch : fs::directory_iterator (bundle / "Contents", error))
    {
        if (! arch.is_directory (error))
            continue;

        std::vector<fs::path> libraries;

        for (const auto& entry : fs::directory_iterator (arch.path(), error))
            if (entry.path().extension() == ".so")
                libraries.push_back (entry.path());

        // Only one library per architecture is unambiguous; otherwise only the
        // one named after the source bundle is the bundle's own.
        fs::path from;

        for (const auto& library : libraries)
            if (library.stem() == fromStem)
                from = library;

        if (from.empty() && libraries.size() == 1)
            from = libraries.front();

        if (from.empty() || from.stem() == toStem)
            continue;

        auto to = arch.path() / (toStem + ".so");
        fs::rename (from, to, error);

        if (error)
        {
            ok = false;
            break;
        }

        done.emplace_back (from, to);
    }

    return done;
}

void undoRenames (const std::vector<std::pair<fs::path, fs::path>>& renames)
{
    std::error_code error;

    for (auto it = renames.rbegin(); it != renames.rend(); ++it)
        fs::rename (it->second, it->first, error);
}
} // namespace

bool replaceBundle (const std::string& sourceText, const std::string& targetText)
{
    std::error_code error;
    const fs::path source (sourceText), target (targetText);

    if (sourceText.empty() || targetText.empty() || ! fs::exists (fs::symlink_status (source, error)))
        return false;

    if (fs::equivalent (source, target, error))
        return true;

    bool renamed = true;
    std::vector<std::pair<fs::path, fs::path>> renames;

    if (fs::is_directory (source, error))
    {
        renames = renameInnerLibraries (source, source.stem().string(), target.stem().string(), renamed);

        if (! renamed)
        {
            undoRenames (renames);
            return false;
        }
    }

    // The old build steps aside rather than being deleted first, so that a
    // failed move can put it back.
    auto previous = target;
    previous += ".previous";
    fs::remove_all (previous, error);
    error.clear();

    const bool hadTarget = fs::exists (fs::symlink_status (target, error));

    if (hadTarget)
    {
        fs::rename (target, previous, error);

        if (error)
        {
            undoRenames (renames);
            return false;
        }
    }

    fs::rename (source, target, error);

    if (error)
    {
        if (hadTarget)
            fs::rename (previous, target, error);

        undoRenames (renames);
        return false;
    }

    fs::remove_all (previous, error);
    return true;
}

bool pluginBuildIsBundleFolder()
{
    return true;
}

std::string hostProgramFileName()
{
    return "SonvellaDaw";
}

bool ownInstanceCheckNeeded()
{
    return true;
}

namespace
{
class LockFileClaim final : public InstanceClaim
{
public:
    explicit LockFileClaim (int fd) : descriptor (fd) {}
    ~LockFileClaim() override { if (descriptor >= 0) ::close (descriptor); }

private:
    int descriptor;
};
} // namespace

std::unique_ptr<InstanceClaim> claimInstance (const std::string& appName, const std::string& folder)
{
    std::error_code error;
    fs::create_directories (folder, error);

    // The lock belongs to the open file: it goes with the process, however it
    // ends, and no started program inherits it.
    const auto path = folder + "/" + appName + ".lock";
    const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (fd < 0)
        return std::make_unique<LockFileClaim> (-1);

    int locked = 0;

    while ((locked = ::flock (fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR)
        ;

    if (locked != 0 && errno == EWOULDBLOCK)
    {
        ::close (fd);
        return nullptr;
    }

    return std::make_unique<LockFileClaim> (fd);
}

bool sendToRunningInstance (const std::string& appName, const std::string& commandLine)
{
    int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return false;

    socklen_t length = 0;
    auto address = instanceAddress (appName, length);
    bool sent = false;

    if (::connect (fd, reinterpret_cast<sockaddr*> (&address), length) == 0 && peerIsThisUser (fd))
    {
        writeAll (fd, commandLine.data(), commandLine.size());
        sent = true;
    }

    ::close (fd);
    return sent;
}

std::unique_ptr<InstanceListener> listenForOtherInstances (const std::string& appName,
                                                           std::function<void (std::string)> onCommandLine)
{
    int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return nullptr;

    socklen_t length = 0;
    auto address = instanceAddress (appName, length);

    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), length) != 0 || ::listen (fd, 8) != 0)
    {
        ::close (fd);
        return nullptr;
    }

    return std::make_unique<UnixInstanceListener> (fd, std::move (onCommandLine));
}

std::unique_ptr<QuitRequestListener> listenForQuitRequests (std::function<void()> onQuitRequest)
{
    return std::make_unique<SignalQuitListener> (std::move (onQuitRequest));
}
bool pipeServerGone (const std::string& pipeName)
{
    // JUCE's naming: a relative name lives in /tmp; the server reads "_in".
    const auto base = pipeName.rfind ('/', 0) == 0 ? pipeName : "/tmp/" + pipeName;
    const auto serverInput = base + "_in";

    // A non-blocking open for writing fails with ENXIO when nobody has the
    // FIFO open for reading, and with ENOENT once the server removed it.
    const int descriptor = ::open (serverInput.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

    if (descriptor >= 0)
    {
        ::close (descriptor);
        return false;
    }

    return errno == ENXIO || errno == ENOENT;
}
} // namespace sv::platform
