/*
 * Builds and tears down the isolated surroundings of one test process: a folder under the system
 * temp folder named after the process id, and environment variables that point home, settings,
 * registry, open log, object store and relay channels into it or at names of this process. The
 * folder and segment name live in file-scope state set by isolateEnvironment(), so the other
 * functions here rely on it having run first. timeScale(), ownWorkMs() and runUntil() scale and
 * run the waits that tests use.
 */
#include "tests/support/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

#if JUCE_WINDOWS
 #include <process.h>
#else
 #include <sys/mman.h>
 #include <unistd.h>
#endif

namespace sv::test
{
namespace
{
// Set by isolateEnvironment(); every path helper below builds on it.
juce::File root;
juce::String relaySegment;

void setVariable (const char* name, const juce::String& value)
{
#if JUCE_WINDOWS
    // Wide, so that getenv and the Win32 environment both see the change.
    ::_wputenv_s (juce::String (name).toWideCharPointer(), value.toWideCharPointer());
#else
    ::setenv (name, value.toRawUTF8(), 1);
#endif
}

void setVariable (const char* name, const juce::File& value)
{
    setVariable (name, value.getFullPathName());
}

int processId()
{
#if JUCE_WINDOWS
    return ::_getpid();
#else
    return (int) ::getpid();
#endif
}
} // namespace

void isolateEnvironment()
{
    // getNonexistentChildFile picks another name when one with this prefix already exists, so a
    // reused process id never shares a leftover folder.
    root = juce::File::getSpecialLocation (juce::File::tempDirectory)
               .getChildFile ("sonvella-tests")
               .getNonexistentChildFile (juce::String (processId()) + "-", "", false);
    root.createDirectory();
    root.getChildFile ("home/.config").createDirectory();

    setVariable ("HOME", root.getChildFile ("home"));
    setVariable ("XDG_CONFIG_HOME", root.getChildFile ("home/.config"));
    setVariable ("SONVELLA_REGISTRY_FILE", registryFile());
    setVariable ("SONVELLA_OPEN_LOG", openLog());

    // Downloads never leave the machine: unless a test starts a local store,
    // the object store is a loopback port where nothing listens.
    setVariable ("SONVELLA_OBJECT_STORE", juce::String ("http://localhost:1"));

    // The stand-in client serves the relay's channels wherever it is loaded;
    // keep them away from the machine's real ones.
    setVariable ("SONVELLA_RELAY_PIPE", root.getChildFile ("relay-pipe"));
    // Kept so releaseEnvironment() can unlink a segment that a killed program left under this
    // name.
    relaySegment = "sv-test-" + juce::String (processId()) + "-relay";
    setVariable ("SONVELLA_RELAY_SEGMENT", relaySegment);
}

void releaseEnvironment()
{
    root.deleteRecursively();

#if ! JUCE_WINDOWS
    // Only on POSIX systems, where a named segment outlives its processes until it is unlinked.
    if (relaySegment.isNotEmpty())
        ::shm_unlink (relaySegment.toRawUTF8());
#endif
}

juce::File testRoot()
{
    return root;
}

juce::File makeTempFolder (const juce::String& prefix)
{
    auto folder = root.getNonexistentChildFile (prefix, "", false);
    folder.createDirectory();
    return folder;
}

juce::File registryFile()
{
    return root.getChildFile ("registry");
}

juce::File openLog()
{
    return root.getChildFile ("opened.txt");
}

juce::StringArray openedPaths()
{
    juce::StringArray lines;
    openLog().readLines (lines);
    lines.removeEmptyStrings();
    return lines;
}

double timeScale()
{
    // Sanitized code runs several times slower than plain code.
#if defined(__SANITIZE_THREAD__)
    constexpr double buildScale = 4.0;
#elif defined(__SANITIZE_ADDRESS__)
    constexpr double buildScale = 2.0;
#else
    constexpr double buildScale = 1.0;
#endif

    // Computed on the first call only. A value below 1, or text that parses as 0, counts as 1; for
    // example SV_TEST_TIME_SCALE=3 under AddressSanitizer gives 2 × 3 = 6.
    static const double scale = []
    {
        const auto load = juce::SystemStats::getEnvironmentVariable ("SV_TEST_TIME_SCALE", "1").getDoubleValue();
        return buildScale * juce::jmax (1.0, load);
    }();

    return scale;
}

int ownWorkMs (int seconds)
{
    // With the default five seconds and a scale of 4 this gives 20000 ms.
    return juce::roundToInt (seconds * 1000 * timeScale());
}

bool runUntil (std::function<bool()> condition, int timeoutMs)
{
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        // The condition is checked once more after the deadline, so one that turned true during
        // the last pause still counts.
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();

        // On the message thread the loop must keep dispatching, or a condition that depends on
        // messages posted there could never turn true; on other threads a 10 ms sleep polls
        // instead.
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
            mm->runDispatchLoopUntil (10);
        else
            juce::Thread::sleep (10);
    }

    return true;
}
} // namespace sv::test
