/*
 * Guards JSON texts before JUCE parses them. parseJsonText refuses empty texts and texts that open
 * more than maxJsonNesting objects or arrays. It then rewrites overlong exponents with
 * boundExponents before parsing. Both scans use QuoteTracker to pass over string literals.
 */
#include "toolkit/resources/JsonText.h"

namespace sv
{
namespace
{
/** Follows the string literals of a JSON text, character by character.
    JUCE takes both '"' and '\'' as string quotes, with backslash escapes. */
struct QuoteTracker
{
    /** True when c belongs to a string literal, its quotes included. */
    bool isQuoted (juce::juce_wchar c) noexcept
    {
        // Inside a literal, a backslash escapes the next character, so an escaped quote does not
        // close it.
        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;

            return true;
        }

        if (c == '"' || c == '\'')
        {
            quote = c;
            return true;
        }

        return false;
    }

    juce::juce_wchar quote = 0;
    bool escaped = false;
};

bool nestsTooDeep (const juce::String& text)
{
    auto depth = 0;
    QuoteTracker quotes;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (quotes.isQuoted (c))
            continue;

        if (c == '{' || c == '[')
        {
            // Brackets inside string literals never count toward the depth.
            if (++depth > maxJsonNesting)
                return true;
        }
        else if (c == '}' || c == ']')
            depth = juce::jmax (0, depth - 1);
    }

    return false;
}
} // namespace

juce::String boundExponents (const juce::String& text, bool skipQuoted)
{
    constexpr int maxExponentDigits = 4;

    // Character ranges of the exponent digits to replace; most texts have none.
    juce::Array<juce::Range<int>> overlong;
    QuoteTracker quotes;
    juce::juce_wchar previous = 0;
    auto index = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const auto c = p.getAndAdvance();

        const auto quoted = skipQuoted && quotes.isQuoted (c);

        // An exponent follows a digit or a point, so the "e" of a word such as "true" is not taken
        // for one.
        if (! quoted && (c == 'e' || c == 'E') && (juce::CharacterFunctions::isDigit (previous) || previous == '.'))
        {
            // The loop reads text[index] and leaves p on the next character, so the digits start
            // at index + 1, or one further after a sign.
            auto digitsStart = index + 1;
            auto rest = p;

            if (*rest == '+' || *rest == '-')
            {
                ++rest;
                ++digitsStart;
            }

            auto digits = 0;

            while (rest.isDigit())
            {
                ++rest;
                ++digits;
            }

            auto leadingZeros = 0;

            while (leadingZeros < digits && text[digitsStart + leadingZeros] == '0')
                ++leadingZeros;

            // Leading zeros do not count: "1e00012345" has 5 significant digits and is rewritten,
            // while "1e-0400" is kept.
            if (digits - leadingZeros > maxExponentDigits)
                overlong.add ({ digitsStart, digitsStart + digits });
        }

        previous = c;
    }

    if (overlong.isEmpty())
        return text;

    juce::String result;
    auto copied = 0;

    for (const auto& range : overlong)
    {
        // For "2.5E+123456" the range is 5 to 11, giving "2.5E+9999"; the sign stays because it
        // lies before the range.
        result << text.substring (copied, range.getStart()) << "9999";
        copied = range.getEnd();
    }

    return result + text.substring (copied);
}

juce::var parseJsonText (const juce::String& text)
{
    if (text.isEmpty() || nestsTooDeep (text))
        return {};

    return juce::JSON::parse (boundExponents (text, true));
}
} // namespace sv
