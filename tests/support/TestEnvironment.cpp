#include "tests/support/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <unistd.h>

namespace sv::test
{
namespace
{
juce::File root;

void setVariable (const char* name, const juce::File& value)
{
    ::setenv (name, value.getFullPathName().toRawUTF8(), 1);
}
} // namespace

void isolateEnvironment()
{
    root = juce::File::getSpecialLocation (juce::File::tempDirectory)
               .getChildFile ("sonvella-tests")
               .getNonexistentChildFile (juce::String ((int) ::getpid()) + "-", "", false);
    root.createDirectory();
    root.getChildFile ("home/.config").createDirectory();

    setVariable ("HOME", root.getChildFile ("home"));
    setVariable ("XDG_CONFIG_HOME", root.getChildFile ("home/.config"));
    setVariable ("SONVELLA_REGISTRY_FILE", registryFile());
    setVariable ("SONVELLA_OPEN_LOG", openLog());

    // Downloads never leave the machine: unless a test starts a local store,
    // the object store is a loopback port where nothing listens.
    ::setenv ("SONVELLA_OBJECT_STORE", "http://localhost:1", 1);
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

bool runUntil (std::function<bool()> condition, int timeoutMs)
{
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}
} // namespace sv::test
