// sv_peer: a console program that plays one side of a pipe of the system
// from the command line, built from the stand-in plug-in's client code.
//   sv_peer host [--pipe NAME] [--silent] [--send TEXT]...
// It journals into $SONVELLA_STANDIN_DIR (and echoes to standard output),
// takes commands from its "commands" folder and ends on "quit" or SIGTERM.
#include "standins/peer/HostMode.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace
{
std::atomic<bool> quitRequested { false };

void requestQuit (int)
{
    quitRequested = true;
}

/** Ends the message loop after a signal; a handler may not do that itself. */
struct QuitWatcher final : juce::Timer
{
    QuitWatcher() { startTimer (20); }
    void timerCallback() override
    {
        if (quitRequested)
            juce::MessageManager::getInstance()->stopDispatchLoop();
    }
};
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments (argv + 1, argc - 1);
    auto mode = arguments[0];
    arguments.remove (0);

    std::signal (SIGTERM, requestQuit);
    std::signal (SIGINT, requestQuit);

    juce::ScopedJuceInitialiser_GUI juce;
    sv::standin::ControlFolder control;
    control.journal.setEcho (true);
    control.commands.addCommand ("quit", [] (const juce::String&) { quitRequested = true; });

    std::unique_ptr<sv::peer::PeerMode> running;

    if (mode == "host")
        running = std::make_unique<sv::peer::HostMode> (control, arguments);

    if (running == nullptr)
    {
        std::fputs ("usage: sv_peer host [--pipe NAME] [--silent] [--send TEXT]...\n", stderr);
        return 2;
    }

    QuitWatcher watcher;
    juce::MessageManager::getInstance()->runDispatchLoop();
    running.reset();
    return 0;
}
