/*
 * Builds the host-pipe peer from its arguments. The pipe name defaults to the shared channel name,
 * and the greeting starts with "connected", which --silent removes; each --send adds a text in
 * argument order before the link is made with them.
 */
#include "standins/peer/HostMode.h"

#include "toolkit/core/ChannelNames.h"

namespace sv::peer
{
HostMode::HostMode (standin::ControlFolder& control, const juce::StringArray& arguments)
{
    auto pipeName = ChannelNames::hostPipe();
    juce::StringArray greeting { "connected" };

    for (int i = 0; i < arguments.size(); ++i)
    {
        if (arguments[i] == "--pipe")
            pipeName = arguments[++i];
        else if (arguments[i] == "--silent")
            greeting.removeString ("connected");
        else if (arguments[i] == "--send")
            greeting.add (arguments[++i]);
    }

    link = std::make_unique<standin::HostLink> (control.journal, control.commands, pipeName, greeting);
}
} // namespace sv::peer
