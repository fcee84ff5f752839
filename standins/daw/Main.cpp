// sv_daw: the stand-in DAW that tests load plug-ins into. See --help.
#include "standins/daw/StandInDaw.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <iostream>

namespace
{
// Xvfb without a window manager rejects some of JUCE's window properties;
// only a JUCEApplication installs JUCE's own tolerant handler.
int lenientXErrorHandler (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    using namespace sv::standin;

    auto options = DawOptions::parse (juce::StringArray (argv + 1, argc - 1));
    auto signal = TestSignal::parse (options.signal, options.sampleRate);

    if (options.error.isEmpty() && ! signal.has_value())
        options.error = "unknown signal " + options.signal;

    if (options.showHelp || options.error.isNotEmpty())
    {
        if (options.error.isNotEmpty())
            std::cerr << "sv_daw: " << options.error << "\n\n";

        std::cout << DawOptions::helpText();
        return options.error.isEmpty() ? 0 : 2;
    }

    XSetErrorHandler (lenientXErrorHandler);
    juce::ScopedJuceInitialiser_GUI juce;

    {
        StandInDaw daw (options, *signal);
        daw.start();

        // Plug-ins are deleted between two rounds of the message loop, never
        // inside one: JUCE's VST3 host on Linux may still call into the run
        // loop of the last instance later in the same round.
        while (! daw.isFinished())
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            daw.deleteRetiredTracks();
        }
    }

    return 0;
}
