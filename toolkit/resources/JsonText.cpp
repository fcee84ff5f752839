#include "toolkit/resources/JsonText.h"

namespace sv
{
namespace
{
bool nestsTooDeep (const juce::String& text)
{
    auto depth = 0;
    juce::juce_wchar quote = 0; // JUCE takes '"' and '\'' as string quotes
    auto escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;

            continue;
        }

        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '{' || c == '[')
        {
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
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + 1);

    juce::juce_wchar quote = 0;
    auto escaped = false;
    juce::juce_wchar previous = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (skipQuoted && quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
        }
        else if (skipQuoted && (c == '"' || c == '\''))
        {
            quote = c;
        }
        else if ((c == 'e' || c == 'E') && (juce::CharacterFunctions::isDigit (previous) || previous == '.'))
        {
            auto rest = p;
            juce::String sign;

            if (*rest == '+' || *rest == '-')
                sign = juce::String::charToString (rest.getAndAdvance());

            while (*rest == '0')
                ++rest;

            auto digits = 0;
            auto end = rest;

            while (end.isDigit())
            {
                ++end;
                ++digits;
            }

            if (digits > maxExponentDigits)
            {
                result << juce::String::charToString (c) << sign << "9999";
                p = end;
                previous = '9';
                continue;
            }
        }

        result += juce::String::charToString (c);
        previous = c;
    }

    return result;
}

juce::var parseJsonText (const juce::String& text)
{
    if (text.isEmpty() || nestsTooDeep (text))
        return {};

    return juce::JSON::parse (boundExponents (text, true));
}
} // namespace sv
