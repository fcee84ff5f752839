#pragma once

#include <juce_core/juce_core.h>

namespace sv
{
/** The key under which registries and stores keep a name: the 64-bit hash of
    its exact text. Case and blanks matter; the text itself is not kept. */
using NameKey = juce::int64;

inline NameKey nameKey (const juce::String& name) noexcept
{
    return name.hashCode64();
}
} // namespace sv
