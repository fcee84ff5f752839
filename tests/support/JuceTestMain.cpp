// The main of every test executable: an isolated environment, JUCE's message
// thread on the main thread, and an X error handler that tolerates Xvfb
// without a window manager.
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>
 #include <csignal>
 #include <unistd.h>

namespace
{
int lenientXErrorHandler (Display*, XErrorEvent*)
{
    return 0;
}

/** Ends this process's children that never got past their fork: under a
    sanitizer, a child that JUCE forks (its desktop's theme query) can spin
    forever on an allocator lock that another thread held at the fork. */
void endChildrenStuckBeforeTheirExec()
{
    const auto self = juce::File ("/proc/self/exe").getLinkedTarget();
    const auto ownId = juce::String ((int) ::getpid());

    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const auto pid = entry.getFileName().getIntValue();

        if (pid <= 0)
            continue;

        // Field 4 of stat is the parent; the name (field 2) may hold spaces.
        const auto fields = juce::StringArray::fromTokens (
            entry.getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false), true);

        if (fields.size() > 1 && fields[1] == ownId && entry.getChildFile ("exe").getLinkedTarget() == self)
            ::kill (pid, SIGKILL);
    }
}
} // namespace
#endif

int main (int argc, char** argv)
{
#if JUCE_LINUX
    XSetErrorHandler (lenientXErrorHandler);
#endif
    sv::test::isolateEnvironment();

    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI juce;
    auto result = RUN_ALL_TESTS();

#if JUCE_LINUX
    endChildrenStuckBeforeTheirExec();
#endif
    sv::test::testRoot().deleteRecursively();
    return result;
}
