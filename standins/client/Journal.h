#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace sv::standin
{
/** The record that tests read: one line per event, "<channel> <dir> <text>",
    appended to journal.txt in the control folder and flushed at once. Does
    nothing when no control folder is set. Safe from any thread. */
class Journal final
{
public:
    /** Records into the given folder; an invalid File records nothing. */
    explicit Journal (const juce::File& controlFolder);

    /** Appends one line. dir is '<' received, '>' sent, '=' observed. */
    void record (const juce::String& channel, char dir, const juce::String& text);

    /** True when lines are written somewhere. */
    bool isActive() const noexcept { return file != juce::File(); }

    /** Also prints each line to standard output (the console peer). */
    void setEcho (bool shouldEcho) noexcept { echo = shouldEcho; }

private:
    juce::File file;
    std::mutex lock;
    bool echo = false;
};
} // namespace sv::standin
