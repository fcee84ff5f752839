#pragma once

#include <juce_core/juce_core.h>

namespace sv
{
/** The "~"-separated text commands that travel on both pipes and on the
    event bus: a command word, then fields. No quoting, no escaping. */
namespace TextCommand
{
    /** Splits at every "~": two in a row give an empty field, a trailing "~"
        an empty last field. */
    juce::StringArray split (const juce::String& text);

    /** Field i of a split command; "" beyond the last. */
    juce::String field (const juce::StringArray& fields, int index);

    /** Reads a number the way atoi does: leading white space, an optional
        sign, digits up to the first other character; 0 without digits. */
    int toInt (const juce::String& field);

    /** Compares two words without regard to case, whole text against whole text. */
    bool matches (const juce::String& text, const juce::String& word);

    /** Joins a word and its fields with "~". */
    juce::String make (const juce::String& word, const juce::StringArray& fields = {});
} // namespace TextCommand
} // namespace sv
