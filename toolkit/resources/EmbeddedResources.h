#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace sv
{
/** A deliverable's embedded resource set, as JUCE's binary-data generator
    produces it: the list of names and the lookup from a name to its bytes.
    Every resource is followed by a zero byte that its size does not count. */
struct EmbeddedResources final
{
    using Lookup = const char* (*) (const char* name, int& size);

    Lookup getNamedResource = nullptr;
    const char* const* namedResourceList = nullptr;
    int namedResourceListSize = 0;
};

/** Hands the deliverable's set to the toolkit's loaders (before loading). */
void setEmbeddedResources (const EmbeddedResources& resources) noexcept;

/** The set handed over last; empty before that. */
const EmbeddedResources& getEmbeddedResources() noexcept;

/** The kind of a resource name: its second "_"-piece ("json", "otf", "svg"
    for the loaded kinds, compared without regard to case by the callers). */
juce::String resourceKind (const juce::String& name);

/** The first "_"-piece of a resource name: the name a font or icon is stored under. */
juce::String resourceStem (const juce::String& name);

/** True when the name's kind is the given one, ignoring case. */
bool hasResourceKind (const juce::String& name, const juce::String& kind);

/** Calls visit, in list order, for every resource of the installed set whose
    kind is the given one, with its name and bytes (null when the lookup has
    none for it). */
void forEachEmbeddedResource (const juce::String& kind,
                              const std::function<void (const juce::String& name, const char* data, int size)>& visit);
} // namespace sv
