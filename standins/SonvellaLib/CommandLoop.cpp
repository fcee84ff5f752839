#include "standins/SonvellaLib/CommandLoop.h"

#include <iterator>

namespace sv::standin
{
namespace
{
// Views and sizes as the client switches between them; the swap ends the
// cycle, since the host unloads this instance for the copy it left.
const char* const cycle[] = {
    "open_view~Sequencer~800~560",
    "mix_panel_visible~1~200",
    "mix_panel_visible~0~-200",
    "open_view~Login~375~600",
    "open_view~Sequencer~800~560",
    "mix_panel_visible~1~200",
    "mix_panel_visible~0~-200",
    "open_view~Login~375~600",
    "swap_versions",
};
} // namespace

CommandLoop::CommandLoop (std::function<void (const juce::String&)> sendToUse, std::function<bool()> leaveTempBuildToUse,
                          int intervalMs)
    : send (std::move (sendToUse)), leaveTempBuild (std::move (leaveTempBuildToUse))
{
    startTimer (juce::jmax (1, intervalMs));
}

CommandLoop::~CommandLoop()
{
    stopTimer();
}

int CommandLoop::intervalFromEnvironment()
{
    return juce::jmax (0, juce::SystemStats::getEnvironmentVariable ("SONVELLA_STANDIN_COMMAND_LOOP_MS", {}).getIntValue());
}

void CommandLoop::step()
{
    const juce::String command (cycle[position]);
    position = (position + 1) % (int) std::size (cycle);

    // Without a copy to load, the host would unload this instance for nothing.
    if (command == "swap_versions")
    {
        if (! leaveTempBuild())
            return;

        stopTimer();
    }

    send (command);
}
} // namespace sv::standin
