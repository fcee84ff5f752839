#include "platform/PipeServerCheck.h"
#include "platform/WideText.h"

#include <windows.h>

namespace sv::platform
{
bool pipeServerListening (const std::string& pipeName)
{
    // JUCE names its Windows pipes \\.\pipe\NAME. A server that is gone
    // leaves nothing behind, so the question is only whether one waits.
    return WaitNamedPipeW (toWide ("\\\\.\\pipe\\" + pipeName).c_str(), 1) != 0;
}
} // namespace sv::platform
