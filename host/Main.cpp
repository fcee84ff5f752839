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
    // A second launch by the same user gives its command line (a deep link)
    // to the running copy here and ends.
    if (sv::platform::sendToRunningInstance (sv::SonvellaDawApplication::instanceName, commandLineOf (argc, argv)))
        return 0;

    return sv::platform::runApplication (&createApplication, argc, argv);
}
