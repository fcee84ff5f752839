/*
 * Finds the developer's resource folder from the configuration and lists its files, so the
 * resource loaders can read from disk instead of the embedded set.
 */
#include "toolkit/resources/ResourceFolder.h"

#include "platform/Platform.h"
#include "toolkit/config/ConfigStore.h"

namespace sv
{
std::optional<juce::File> configuredResourceFolder()
{
    const auto value = ConfigStore::instance().get ("LOCATION_OF_RESOURCE_FOLDER");

    if (value.isEmpty())
        return std::nullopt;

    // getChildFile keeps an absolute value as it stands and resolves a relative one from the
    // working folder.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (value);

    // Only existence is checked, so a value naming a plain file is also returned.
    if (! folder.exists())
        return std::nullopt;

    return folder;
}

juce::Array<juce::File> findResourceFiles (const juce::File& folder, const juce::String& extension)
{
    juce::Array<juce::File> found;

    if (! folder.isDirectory())
        return found;

    // Walks all sub-folders recursively, listing files only; the extension comparison includes the
    // dot.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        if (entry.getFile().getFileExtension().equalsIgnoreCase (extension))
            found.add (entry.getFile());

    return found;
}

juce::File fontFolderOf (const juce::File& folder)
{
    const auto separator = juce::String::charToString (platform::pathSeparator());
    // Built as text with a trailing separator rather than via getChildFile.
    return juce::File (folder.getFullPathName() + separator + "Fonts" + separator);
}
} // namespace sv
