#pragma once

#include "standins/client/ControlFolder.h"

namespace sv::peer
{
/** One role the console peer can play. A mode sets itself up in its
    constructor and runs from the message loop until the program quits. */
class PeerMode
{
public:
    virtual ~PeerMode() = default;
};
} // namespace sv::peer
