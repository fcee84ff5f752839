#pragma once

#include <juce_core/juce_core.h>

namespace sv
{
/** Installs a plug-in build published as a zip archive of its bundle folder
    (NAME.vst3/Contents/...; the top folder may also be left out). */
class PluginArchive final
{
public:
    /** Unpacks the archive beside the bundle and only then moves it over the
        bundle, its inner library named after the bundle. An archive that is
        corrupt, empty, holds no library, or has an entry that would land
        outside the bundle (absolute, "..", links) installs nothing and
        leaves an installed bundle as it was. Returns true when installed;
        otherwise error (when given) says why. */
    static bool install (const juce::File& archive, const juce::File& bundle, juce::String* error = nullptr);

private:
    PluginArchive() = delete;
};
} // namespace sv
