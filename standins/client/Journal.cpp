#include "standins/client/Journal.h"

#include <cstdio>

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
        juce::FileOutputStream out (file);
        if (out.openedOk())
            out.writeText (line, false, false, nullptr);
    }
}
} // namespace sv::standin
