// The main of every test executable: an isolated environment, JUCE's message
// thread on the main thread, and an X error handler that tolerates Xvfb
// without a window manager. CTest runs each test process on an X display of
// its own (tests/support/own-display.sh).
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
 #include <X11/Xlib.h>

namespace
{
int lenientXErrorHandler (Display*, XErrorEvent*)
{
    return 0;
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

    sv::test::releaseEnvironment();
    return result;
}
