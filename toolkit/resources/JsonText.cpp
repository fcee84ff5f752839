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

juce::var parseJsonText (const juce::String& text)
{
    if (text.isEmpty() || nestsTooDeep (text))
        return {};

    return juce::JSON::parse (text);
}
} // namespace sv
