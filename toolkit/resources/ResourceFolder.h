#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace sv
{
/** The developer's resource folder: the value of LOCATION_OF_RESOURCE_FOLDER
    when it names an existing file or folder, else nothing (the embedded set
    is used). A relative value is taken from the working folder. */
std::optional<juce::File> configuredResourceFolder();

/** Every file under the folder, at any depth, whose extension is the given
    one (with its dot, any case), in the directory iterator's order. */
juce::Array<juce::File> findResourceFiles (const juce::File& folder, const juce::String& extension);

/** The folder's "Fonts" sub-folder, formed as text as the loaders expect. */
juce::File fontFolderOf (const juce::File& folder);
} // namespace sv
