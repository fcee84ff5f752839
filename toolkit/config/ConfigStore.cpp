/*
 * Keeps the developer configuration as a process-wide map of strings, held by ProcessWide.
 * instance() creates the map on first use, and after release() the next call creates a fresh,
 * empty map. readConfigFile fills a store from a text file, and developerConfigFile finds that
 * file next to the sources.
 */
#include "toolkit/config/ConfigStore.h"

#include "toolkit/core/ProcessWide.h"

namespace sv
{
ConfigStore& ConfigStore::instance()
{
    return ProcessWide<ConfigStore>::create();
}

void ConfigStore::release()
{
    ProcessWide<ConfigStore>::destroy();
}

juce::String ConfigStore::get (const juce::String& key) const
{
    // Checking the key first makes an absent key give "" instead of adding an entry.
    return values.contains (key) ? values[key] : juce::String();
}

void ConfigStore::set (const juce::String& key, const juce::String& value)
{
    values.set (key, value);
}

namespace
{
// A hand-written configuration is a few lines; anything far larger is not
// one, and reading it line by line would only hold up start-up.
constexpr juce::int64 maxConfigFileSize = 1024 * 1024;
} // namespace

void readConfigFile (ConfigStore& store, const juce::String& path)
{
    if (path.isEmpty())
        return;

    // A relative path is resolved against the current working directory, not against the program's
    // own folder.
    auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

    if (! file.existsAsFile() || file.getSize() > maxConfigFileSize)
        return;

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return;

    while (! stream.isExhausted())
    {
        auto line = stream.readNextLine();

        // A "#" anywhere drops the whole line, so "a=b#c" sets nothing.
        if (line.containsChar ('#') || ! line.containsChar ('='))
            continue;

        auto key = line.upToFirstOccurrenceOf ("=", false, false);
        // Only the first "=" splits the line: "k=a=b" stores "a=b" under "k".
        auto value = line.fromFirstOccurrenceOf ("=", false, false);

        if (key.isNotEmpty() && value.isNotEmpty())
            store.set (key, value);
    }
}

juce::File developerConfigFile (const juce::File& deliverableFile)
{
    // Six ".." steps climb from the deliverable's file to the folder above the sources.
    return deliverableFile.getChildFile ("../../../../../../Source/Resources/Config/config.txt");
}
} // namespace sv
