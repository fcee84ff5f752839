#include "platform/PipeServerCheck.h"

#include <fcntl.h>
#include <unistd.h>

namespace sv::platform
{
bool pipeServerListening (const std::string& pipeName)
{
    // Where JUCE places the FIFOs: absolute names are paths, others live in
    // /tmp (JUCE makes the name a legal file name; ours already are).
    auto path = (! pipeName.empty() && pipeName.front() == '/' ? pipeName : "/tmp/" + pipeName) + "_in";

    // Opening a FIFO for writing without blocking succeeds only while a reader has it open.
    auto fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return false;

    ::close (fd);
    return true;
}
} // namespace sv::platform
