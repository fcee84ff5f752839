#include "standins/client/Journal.h"

#include <cstdio>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace sv::standin
{
Journal::Journal (const juce::File& controlFolder)
{
    if (controlFolder != juce::File())
    {
        controlFolder.createDirectory();
        file = controlFolder.getChildFile ("journal.txt");
    }
}

void Journal::record (const juce::String& channel, char dir, const juce::String& text)
{
    // Line breaks inside a text would split one event over two lines.
    auto line = channel + " " + juce::String::charToString (dir) + " "
                + text.replaceCharacters ("\r\n", "  ") + "\n";

    std::lock_guard<std::mutex> guard (lock);

    if (echo)
    {
        std::fputs (line.toRawUTF8(), stdout);
        std::fflush (stdout);
    }

    if (isActive())
    {
        // Opened per line so that every line is on disk before a test looks.
       #if JUCE_WINDOWS
        juce::FileOutputStream out (file);
        if (out.openedOk())
            out.writeText (line, false, false, nullptr);
       #else
        // In append mode, in one write: the line lands whole at the end, also
        // beside another instance (with a journal of its own) writing there.
        const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);

        if (descriptor >= 0)
        {
            const auto bytes = line.toStdString();
            [[maybe_unused]] const auto written = ::write (descriptor, bytes.data(), bytes.size());
            ::close (descriptor);
        }
       #endif
    }
}
} // namespace sv::standin
