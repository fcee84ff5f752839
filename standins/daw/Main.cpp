// sv_daw: the stand-in DAW that tests load plug-ins into. See --help.
#include "standins/daw/StandInDaw.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace sv::standin
{
class StandInDawApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "sv_daw"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        auto options = DawOptions::parse (getCommandLineParameterArray());
        auto signal = TestSignal::parse (options.signal, options.sampleRate);

        if (options.error.isEmpty() && ! signal.has_value())
            options.error = "unknown signal " + options.signal;

        if (options.showHelp || options.error.isNotEmpty())
        {
            if (options.error.isNotEmpty())
                std::cerr << "sv_daw: " << options.error << "\n\n";

            std::cout << DawOptions::helpText();
            setApplicationReturnValue (options.error.isEmpty() ? 0 : 2);
            quit();
            return;
        }

        daw = std::make_unique<StandInDaw> (options, *signal, [] { juce::JUCEApplicationBase::quit(); });
        daw->start();
    }

    void shutdown() override { daw.reset(); }
    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    std::unique_ptr<StandInDaw> daw;
};
} // namespace sv::standin

START_JUCE_APPLICATION (sv::standin::StandInDawApplication)
