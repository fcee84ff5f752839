#pragma once

#include "standins/client/RelayLink.h"
#include "standins/peer/PeerMode.h"

#include <memory>

namespace sv::peer
{
/** Plays the collaboration client's side of the relay, as the stand-in
    plug-in does: serves the relay pipe, opens the segment and keeps
    peerOnline set, reads and dumps the forwarded audio, journals all traffic
    and takes "relay-send", "relay-close" and "segment-set" commands. No arguments. */
class RelayMode final : public PeerMode
{
public:
    explicit RelayMode (standin::ControlFolder& control);

private:
    std::unique_ptr<standin::RelayLink> link;
};
} // namespace sv::peer
