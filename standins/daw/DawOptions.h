#pragma once

#include <juce_core/juce_core.h>

namespace sv::standin
{
/** The stand-in DAW's command line. */
struct DawOptions final
{
    juce::StringArray plugins;  ///< Bundles to load at start, tracks 0, 1, ...
    double sampleRate = 48000.0;
    int blockSize = 512;
    juce::String signal { "ramp" };
    juce::File controlFolder;   ///< Journal, commands and block log; none when empty.
    juce::File script;          ///< Commands run before any from the control folder.
    bool showHelp = false;
    juce::String error;         ///< Set when the command line is unusable.

    static DawOptions parse (const juce::StringArray& arguments);

    /** What --help prints: the options and every command. */
    static juce::String helpText();
};
} // namespace sv::standin
