// The main of the Windows test program: a child mode when asked for one
// (the far side of a pipe or segment), otherwise the tests on JUCE's
// message thread.
#include "tests/windows/ChildModes.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    if (auto result = sv::test::ChildModes::runIfAsked (argc, argv); result >= 0)
        return result;

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
