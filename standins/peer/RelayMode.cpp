/*
 * Creates the relay link from the shared journal and commands and the folder taken from the
 * environment.
 */
#include "standins/peer/RelayMode.h"

namespace sv::peer
{
RelayMode::RelayMode (standin::ControlFolder& control)
    : link (std::make_unique<standin::RelayLink> (control.journal, control.commands,
                                                  standin::ControlFolder::fromEnvironment()))
{
}
} // namespace sv::peer
