#pragma once

#include <juce_core/juce_core.h>

namespace sv
{
/** The deepest nesting of objects and arrays that a description may have.
    JUCE's parser recurses once per level, so deeper texts are refused
    rather than allowed to exhaust the stack. */
constexpr int maxJsonNesting = 128;

/** Parses a JSON text; void when it does not parse, is empty or nests
    deeper than maxJsonNesting. Exponents are bounded as by boundExponents. */
juce::var parseJsonText (const juce::String& text);

/** The text with every number exponent of more than four significant digits
    written as 9999 (same sign): JUCE's number reader keeps the exponent in an
    int, which longer exponents overflow, and the value is infinite or zero
    either way. With skipQuoted, JSON string literals are left as they are. */
juce::String boundExponents (const juce::String& text, bool skipQuoted = false);
} // namespace sv
