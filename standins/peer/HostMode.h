#pragma once

#include "standins/client/HostLink.h"
#include "standins/peer/PeerMode.h"

#include <memory>

namespace sv::peer
{
/** Plays the collaboration client's side of the host pipe, as the stand-in
    plug-in does: opens the pipe once the host has made it, says "connected"
    (unless --silent), sends each --send text, journals and echoes all
    traffic and takes "host-send" commands.

    Arguments: [--pipe NAME] [--silent] [--send TEXT]... */
class HostMode final : public PeerMode
{
public:
    HostMode (standin::ControlFolder& control, const juce::StringArray& arguments);

private:
    std::unique_ptr<standin::HostLink> link;
};
} // namespace sv::peer
