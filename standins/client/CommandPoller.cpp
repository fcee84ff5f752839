/*
 * Turns files dropped into the commands subfolder into handler calls. The constructor starts a 20
 * ms timer, and each tick runs poll, which reads, deletes and dispatches every ".cmd" file in
 * file-name order. execute then splits each line at its first space and calls the handler that
 * addCommand registered for that word.
 */
#include "standins/client/CommandPoller.h"

#include "standins/client/Journal.h"

namespace sv::standin
{
CommandPoller::CommandPoller (const juce::File& controlFolder, Journal& j) : journal (j)
{
    // Without a control folder the timer never starts, and a direct poll returns at once because
    // commandFolder is not a directory.
    if (controlFolder == juce::File())
        return;

    commandFolder = controlFolder.getChildFile ("commands");
    commandFolder.createDirectory();
    startTimer (20);
}

CommandPoller::~CommandPoller()
{
    stopTimer();
}

void CommandPoller::addCommand (const juce::String& word, Handler handler)
{
    handlers[word] = std::move (handler);
}

void CommandPoller::poll()
{
    if (! commandFolder.isDirectory())
        return;

    // Writers rename finished files to ".cmd", so a half-written one is never seen.
    auto files = commandFolder.findChildFiles (juce::File::findFiles, false, "*.cmd");
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });

    for (const auto& file : files)
    {
        auto line = file.loadFileAsString().trimCharactersAtEnd ("\r\n");
        // The file is deleted before its handler runs, so a handler that ends the process cannot
        // leave it to be run again.
        file.deleteFile();
        execute (line);
    }
}

void CommandPoller::execute (const juce::String& line)
{
    // For "host-send hi there" the word is "host-send" and the arguments are "hi there"; a line
    // with no space becomes the whole word, with empty arguments.
    auto word = line.upToFirstOccurrenceOf (" ", false, false);
    auto arguments = line.fromFirstOccurrenceOf (" ", false, false);

    if (auto found = handlers.find (word); found != handlers.end())
        found->second (arguments);
    else
        journal.record ("state", '=', "unknown_command " + line);
}
} // namespace sv::standin
