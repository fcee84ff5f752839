#pragma once

#include <string>

namespace sv::platform
{
/** True when a server holds the named pipe (JUCE's pipe name: a relative
    name, or on Linux an absolute path) open for a client, so that a client
    does not connect to what a dead server left behind. */
bool pipeServerListening (const std::string& pipeName);
} // namespace sv::platform
