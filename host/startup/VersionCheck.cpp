#include "host/startup/VersionCheck.h"

#include <cstdlib>
#include <limits>

namespace sv
{
namespace
{
// atoi's reading, but a number beyond int saturates instead of wrapping, so
// that a huge part still compares as large.
int partValue (const juce::String& part)
{
    const auto value = std::strtol (part.toRawUTF8(), nullptr, 10);
    return (int) juce::jlimit ((long) std::numeric_limits<int>::min(), (long) std::numeric_limits<int>::max(), value);
}
} // namespace

bool isNewerVersion (const juce::String& remote, const juce::String& local)
{
    const auto remoteParts = juce::StringArray::fromTokens (remote, ".", "");
    const auto localParts = juce::StringArray::fromTokens (local, ".", "");

    for (int i = 0; i < remoteParts.size(); ++i)
    {
        const int r = partValue (remoteParts[i]);
        const int l = i < localParts.size() ? partValue (localParts[i]) : 0;

        if (r != l)
            return r > l;
    }

    return false;
}

juce::String readVersion (const juce::var& configuration, const juce::Identifier& property)
{
    const auto text = configuration.getProperty (property, {}).toString();

    // The text becomes one segment of an object key: nothing in it may
    // change the URL's path, query or fragment.
    if (! text.containsOnly ("0123456789.abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_+") || text.contains (".."))
        return {};

    return text;
}
} // namespace sv
