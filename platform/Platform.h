#pragma once

#include <functional>
#include <memory>
#include <string>

/** The few operating-system services the product needs beyond JUCE.
    Everything here has one implementation per platform, chosen by the build;
    no other code asks the operating system for these things. */
namespace sv::platform
{
/** The machine-wide registry key that holds the install folder. */
inline constexpr const char* installPathKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\SONVELLA\\InstallPath";

/** Reads a machine-wide registry value; "" when it is missing or unreadable.
    On Linux the "registry" is a key=value file: $SONVELLA_REGISTRY_FILE, or
    /etc/sonvella/registry when that variable is not set. */
std::string readRegistryValue (const std::string& key);

/** The shell's "open" verb: a program (on Linux an executable regular file)
    is started itself, detached from the caller, with its own folder as working
    folder and no arguments; anything else goes to the desktop's default
    handler. Returns false when nothing could be started. When
    $SONVELLA_OPEN_LOG names a file, the path is appended to it as one line
    instead and nothing is started, so that tests can see what would have
    been opened. */
bool openWithShell (const std::string& path);

/** The user's application-data folder, without a trailing separator. */
std::string userAppDataFolder();

/** The separator between path components. */
char pathSeparator();

/** Moves the plug-in build at source over the one at target (the name a
    host loads), so that target is a loadable build afterwards. Where a build
    is a bundle folder (Linux VST3: NAME.vst3/Contents/<arch>/NAME.so) the
    inner library is renamed after the target's bundle name. An existing
    target is replaced only once the source is ready; when any step fails
    both are left as they were and false is returned. */
bool replaceBundle (const std::string& source, const std::string& target);

/** True where a plug-in build is a bundle folder rather than one file; such
    builds are published as a zip archive of the bundle. */
bool pluginBuildIsBundleFolder();

/** Suffix of the detached signature object published beside downloaded
    code ("<key><suffix>"), or "" where the signature is part of the file
    itself (Windows: Authenticode). */
const char* codeSignatureSuffix();

/** True when the file at path is code signed by the publisher this build
    trusts. Windows asks the system's trust verification (the file's own
    signature and its certificate chain) and then takes only a signing
    certificate whose SHA-256 thumbprint is compiled into the build; it
    ignores signaturePath. Linux checks the detached Ed25519 signature at
    signaturePath against the public key compiled into the build. */
bool isTrustedCode (const std::string& path, const std::string& signaturePath);

/** File name of the standalone host program in its install folder. */
std::string hostProgramFileName();

/** True when the server of a named pipe (JUCE's pipe name: a relative name or
    an absolute path) no longer reads it: it closed the pipe or ended. Windows
    reports that to the client's connection itself, so there it is always
    false; JUCE's FIFOs on Linux never do, so the client asks. */
bool pipeServerGone (const std::string& pipeName);

/** True where JUCE's own check that only one copy of a program runs has the
    wrong scope: on Linux it is one lock file for the whole machine, so one
    user's running copy would stop every other user's. There the program
    leaves JUCE's check off and uses claimInstance; Windows' check is per
    session and stays. */
bool ownInstanceCheckNeeded();

/** Held by the one running instance of a program while it exists. */
class InstanceClaim
{
public:
    virtual ~InstanceClaim() = default;
};

/** Claims being the one running instance of appName among the processes that
    share folder (the program's settings folder, which scopes the claim to one
    user the way the hand-over below is scoped). Returns null while another
    process holds it. The claim ends with the object or the process; where the
    folder cannot hold a lock, the claim is granted rather than refusing to
    start. */
std::unique_ptr<InstanceClaim> claimInstance (const std::string& appName, const std::string& folder);

/** Gives the command line of a second launch to the instance that is already
    running. Returns true when a running instance took it. */
bool sendToRunningInstance (const std::string& appName, const std::string& commandLine);

/** Receives the command lines of later launches while it exists. */
class InstanceListener
{
public:
    virtual ~InstanceListener() = default;
};

/** Starts listening for later launches of appName. The callback runs on a
    background thread. Returns null where the platform delivers them itself. */
std::unique_ptr<InstanceListener> listenForOtherInstances (const std::string& appName,
                                                           std::function<void (std::string)> onCommandLine);

/** Turns the operating system's request to end the program (on Linux SIGTERM
    and SIGHUP) into a callback on a background thread while it exists. */
class QuitRequestListener
{
public:
    virtual ~QuitRequestListener() = default;
};

std::unique_ptr<QuitRequestListener> listenForQuitRequests (std::function<void()> onQuitRequest);
} // namespace sv::platform
