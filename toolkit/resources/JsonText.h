#pragma once

#include <juce_core/juce_core.h>

namespace sv
{
/** The deepest nesting of objects and arrays that a description may have.
    JUCE's parser recurses once per level, so deeper texts are refused
    rather than allowed to exhaust the stack. */
constexpr int maxJsonNesting = 128;

/** Parses a JSON text; void when it does not parse, is empty or nests
    deeper than maxJsonNesting. */
juce::var parseJsonText (const juce::String& text);
} // namespace sv
