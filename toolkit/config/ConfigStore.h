#pragma once

#include <juce_core/juce_core.h>

namespace sv
{
/** The developer configuration: key and value pairs read once from
    "config.txt". Keys are matched exactly. */
class ConfigStore final
{
public:
    /** The process-wide store, created empty on first use. */
    static ConfigStore& instance();

    /** Deletes the process-wide store (the deliverable's release). */
    static void release();

    /** The value stored under the key, "" when absent. */
    juce::String get (const juce::String& key) const;

    void set (const juce::String& key, const juce::String& value);

private:
    juce::HashMap<juce::String, juce::String> values;
};

/** Adds the entries of a "config.txt" file to the store. A line with "#"
    anywhere, without "=", or with an empty key or value is skipped; the key is
    the text before the first "=", the value all text after it, untrimmed; a
    later line wins. A missing, unreadable or folder path adds nothing, and so
    does a file too large to be a configuration file. */
void readConfigFile (ConfigStore& store, const juce::String& path);

/** The developer's "config.txt" of a deliverable, found relative to its own
    file (the program, or the plug-in's module file): six folders up from the
    file, then Source/Resources/Config. */
juce::File developerConfigFile (const juce::File& deliverableFile);
} // namespace sv
