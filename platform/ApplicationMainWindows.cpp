#include "platform/ApplicationMain.h"

namespace sv::platform
{
// JUCE reads the wide-character command line of the process itself.
int runApplication (juce::JUCEApplicationBase* (*create)(), int, char*[])
{
    juce::JUCEApplicationBase::createInstance = create;
    return juce::JUCEApplicationBase::main();
}
} // namespace sv::platform
