#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>

namespace sv::standin
{
class Journal;

/** Takes the commands that tests drop into "<control folder>/commands": every
    20 ms it executes the ".cmd" files in name order, one command line each,
    and deletes each one it executed. Runs on the message thread. */
class CommandPoller final : private juce::Timer
{
public:
    /** The handler gets the rest of the line after the command word. */
    using Handler = std::function<void (const juce::String& arguments)>;

    /** Polls nothing when controlFolder is an invalid File. */
    CommandPoller (const juce::File& controlFolder, Journal& journal);
    ~CommandPoller() override;

    /** Registers the handler of one command word (before or after start). */
    void addCommand (const juce::String& word, Handler handler);

    /** Executes the pending command files now. */
    void poll();

private:
    void timerCallback() override { poll(); }
    void execute (const juce::String& line);

    juce::File commandFolder;
    Journal& journal;
    std::map<juce::String, Handler> handlers;
};
} // namespace sv::standin
