/*
 * Registers the application factory, then hands argc and argv unchanged to JUCE's entry point.
 */
#include "platform/ApplicationMain.h"

namespace sv::platform
{
int runApplication (juce::JUCEApplicationBase* (*create)(), int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = create;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
} // namespace sv::platform
