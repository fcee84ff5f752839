/*
 * Builds and reads "~"-separated text commands. split and field take a command apart, toInt reads
 * a number field, and make joins a word and fields. A field that itself contains "~" does not
 * survive a make and split round trip.
 */
#include "toolkit/core/TextCommand.h"

#include <climits>

namespace sv::TextCommand
{
juce::StringArray split (const juce::String& text)
{
    // No quote characters are given, so every "~" splits.
    return juce::StringArray::fromTokens (text, "~", "");
}

juce::String field (const juce::StringArray& fields, int index)
{
    // StringArray's operator[] gives "" for any index out of range, including a negative one.
    return fields[index];
}

int toInt (const juce::String& field)
{
    auto p = field.getCharPointer();

    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (*p++ == '-');

    // Saturate instead of overflowing on absurdly long digit runs.
    juce::int64 value = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin ((juce::int64) INT_MAX + 1, value * 10 + (*p - '0'));

    value = negative ? -value : value;
    // A positive value at the cap is clamped to INT_MAX.
    return (int) juce::jlimit ((juce::int64) INT_MIN, (juce::int64) INT_MAX, value);
}

bool matches (const juce::String& text, const juce::String& word)
{
    return text.equalsIgnoreCase (word);
}

juce::String make (const juce::String& word, const juce::StringArray& fields)
{
    // Example: "Play" with fields "3" and "x" gives "Play~3~x".
    auto text = word;

    for (const auto& f : fields)
        text << "~" << f;

    return text;
}
} // namespace sv::TextCommand
