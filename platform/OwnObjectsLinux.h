#pragma once

#include <string>

/** Files in shared places (/tmp, /dev/shm) that only their user may open:
    the host's FIFOs, the relay's FIFOs and segment. Each check is made on an
    open descriptor, so what is checked is what is then used. Linux only. */
namespace sv::platform
{
/** Why an object of another account is not used. */
std::string belongsToAnotherAccount (unsigned userId);

/** Opens the FIFO at path itself, without following a link and without
    opening either end, and checks that it is a FIFO of this user. Returns
    the descriptor (O_PATH), or -1 with refusal saying why; refusal stays ""
    when nothing is there. */
int openOwnFifo (const std::string& path, std::string& refusal);

/** True when path holds a FIFO of this user (not a link to one) that no
    other account can open. */
bool isOwnFifoForOwnerOnly (const std::string& path);

/** Limits the object held by descriptor (also an O_PATH one) to its owner
    when it is open to others. "" when it is limited, otherwise why not,
    naming it as what. */
std::string limitToOwner (int descriptor, const std::string& what);

/** Makes sure a FIFO of this user, open to no other account, is at path:
    made with mode 0600 when nothing is there. One that another account may
    have opened while it was open to others is replaced, not narrowed: an
    open descriptor outlives a change of mode. made tells whether this call
    made the FIFO. "" on success, otherwise why the name is not used. */
std::string makeOwnFifo (const std::string& path, bool& made);
} // namespace sv::platform
