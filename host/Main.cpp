#include "host/app/SonvellaDawApplication.h"
#include "platform/ApplicationMain.h"

namespace
{
juce::JUCEApplicationBase* createApplication()
{
    return new sv::SonvellaDawApplication();
}

// The command line as JUCE's getCommandLineParameters presents it.
std::string commandLineOf (int argc, char* argv[])
{
    juce::String line;

    for (int i = 1; i < argc; ++i)
    {
        auto argument = juce::String (juce::CharPointer_UTF8 (argv[i]));
        line << (argument.containsChar (' ') && ! argument.isQuotedString() ? argument.quoted ('"') : argument) << ' ';
    }

    return line.trim().toStdString();
}
} // namespace

int main (int argc, char* argv[])
{
    // JUCE finds a running copy on Linux but cannot hand it the command line:
    // a second launch gives it over here and ends.
    if (sv::platform::sendToRunningInstance (sv::SonvellaDawApplication::instanceName, commandLineOf (argc, argv)))
        return 0;

    return sv::platform::runApplication (&createApplication, argc, argv);
}
