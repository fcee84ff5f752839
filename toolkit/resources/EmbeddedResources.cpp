/*
 * Keeps one process-wide copy of the embedded resource set and answers questions about resource
 * names by their "_"-separated pieces. setEmbeddedResources replaces the copy, and
 * forEachEmbeddedResource walks its name list and visits each resource whose kind matches.
 */
#include "toolkit/resources/EmbeddedResources.h"

namespace sv
{
namespace
{
EmbeddedResources installed;

// Empty pieces count: "_otf" has the pieces "" and "otf".
juce::String namePiece (const juce::String& name, int index)
{
    auto start = 0;

    // For "a_b", index 1 skips one separator and returns "b"; index 2 finds no second separator
    // and returns empty.
    for (int piece = 0; piece < index; ++piece)
    {
        const auto separator = name.indexOfChar (start, '_');

        if (separator < 0)
            return {};

        start = separator + 1;
    }

    const auto end = name.indexOfChar (start, '_');
    // A name without "_" is its own stem and has an empty kind.
    return name.substring (start, end < 0 ? name.length() : end);
}
} // namespace

void setEmbeddedResources (const EmbeddedResources& resources) noexcept
{
    installed = resources;
}

const EmbeddedResources& getEmbeddedResources() noexcept
{
    return installed;
}

juce::String resourceKind (const juce::String& name)
{
    return namePiece (name, 1);
}

juce::String resourceStem (const juce::String& name)
{
    return namePiece (name, 0);
}

bool hasResourceKind (const juce::String& name, const juce::String& kind)
{
    return resourceKind (name).equalsIgnoreCase (kind);
}

void forEachEmbeddedResource (const juce::String& kind,
                              const std::function<void (const juce::String& name, const char* data, int size)>& visit)
{
    // Walks a copy, so a visit that installs another set does not change the list being walked.
    const auto set = installed;

    // Before any set is installed, nothing is visited.
    if (set.getNamedResource == nullptr || set.namedResourceList == nullptr)
        return;

    for (int i = 0; i < set.namedResourceListSize; ++i)
    {
        const juce::String name (set.namedResourceList[i]);

        if (! hasResourceKind (name, kind))
            continue;

        auto size = 0;
        const auto* data = set.getNamedResource (set.namedResourceList[i], size);
        visit (name, data, size);
    }
}
} // namespace sv
