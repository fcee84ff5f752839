/*
 * Loads the deliverable's JSON documents and fonts and answers style and font lookups from them.
 * loadResources picks one source: the configured folder if there is one, else the embedded set. It
 * files each parsed document under its top-level names and each font under a name, then installs
 * the font stored under the empty name as the default sans-serif typeface. Lookups only read the
 * two stores. The free functions at the end forward to the process-wide manager.
 */
#include "toolkit/resources/ResourceManager.h"

#include "toolkit/core/ProcessWide.h"
#include "toolkit/resources/EmbeddedResources.h"
#include "toolkit/resources/JsonText.h"
#include "toolkit/resources/ResourceFolder.h"

#include <algorithm>
#include <vector>

namespace sv
{
namespace
{
// Depth-first in property order, so a nested match wins over a later sibling. For
// {"a":{"size":3},"size":5} and "size" it returns 3. Arrays are neither searched nor returned, and
// a property whose value is an object is only searched, never returned.
juce::var searchObject (const juce::var& value, const juce::String& key)
{
    auto* object = value.getDynamicObject();

    if (object == nullptr)
        return {};

    for (const auto& property : object->getProperties())
    {
        if (property.value.isObject())
        {
            auto found = searchObject (property.value, key);

            if (! found.isVoid())
                return found;
        }
        else if (! property.value.isArray() && property.name.toString().equalsIgnoreCase (key))
        {
            return property.value;
        }
    }

    return {};
}
} // namespace

void ResourceManager::loadResources()
{
    // A configured folder replaces the embedded set entirely; the two sources are never mixed.
    if (auto folder = configuredResourceFolder())
    {
        loadJsonFromFolder (*folder);
        loadFontsFromFolder (fontFolderOf (*folder));
    }
    else
    {
        loadJsonFromEmbedded();
        loadFontsFromEmbedded();
    }

    installDefaultTypeface();
}

void ResourceManager::loadJsonFromFolder (const juce::File& folder)
{
    for (const auto& file : findResourceFiles (folder, ".json"))
        addJsonDocument (parseJsonText (file.loadFileAsString()));
}

void ResourceManager::loadJsonFromEmbedded()
{
    juce::StringArray texts;

    forEachEmbeddedResource ("json", [&texts] (const juce::String&, const char* data, int size)
    {
        // A resource the lookup has no bytes for is skipped.
        if (data == nullptr)
            return;

        // One character per byte, up to the first zero byte.
        const auto end = std::find (data, data + size, '\0');
        std::vector<juce::juce_wchar> characters;
        characters.reserve ((size_t) (end - data) + 1);

        for (auto* c = data; c != end; ++c)
            characters.push_back ((juce::juce_wchar) (juce::uint8) *c);

        characters.push_back (0);
        texts.add (juce::String (juce::CharPointer_UTF32 (characters.data())));
    });

    for (const auto& text : texts)
        addJsonDocument (parseJsonText (text));
}

void ResourceManager::addJsonDocument (const juce::var& document)
{
    auto* object = document.getDynamicObject();

    // Arrays, scalars and failed parses (void) are dropped.
    if (object == nullptr)
        return;

    // A document with the roots "Button" and "Label" is filed under both, in load order behind
    // earlier documents with those roots.
    for (const auto& property : object->getProperties())
        jsonStore[property.name.toString()].add (document);
}

void ResourceManager::loadFontsFromFolder (const juce::File& folder)
{
    for (const auto& file : findResourceFiles (folder, ".otf"))
    {
        juce::MemoryBlock data;

        if (file.loadFileAsData (data))
            addFont (file.getFileNameWithoutExtension(), data.getData(), data.getSize());
    }
}

void ResourceManager::loadFontsFromEmbedded()
{
    forEachEmbeddedResource ("otf", [this] (const juce::String& name, const char* data, int size)
    {
        if (data != nullptr)
            addFont (resourceStem (name), data, (size_t) size);
    });
}

void ResourceManager::addFont (const juce::String& name, const void* data, size_t size)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (data, size);
    // When the data makes no typeface, the name still gets JUCE's default font, replacing any
    // earlier entry.
    fontStore[nameKey (name)] = typeface != nullptr ? juce::Font (typeface) : juce::Font();
}

void ResourceManager::installDefaultTypeface()
{
    // Without an entry under the empty name, a default font is stored there first and its typeface
    // is installed.
    auto& font = fontStore.try_emplace (nameKey ({}), juce::Font()).first->second;
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (font.getTypefacePtr());
}

juce::Array<juce::var> ResourceManager::getJsonList (const juce::String& rootName) const
{
    const auto found = jsonStore.find (rootName);
    return found != jsonStore.end() ? found->second : juce::Array<juce::var>();
}

juce::var ResourceManager::getStyleValue (const juce::String& rootName, const juce::String& key) const
{
    const auto found = jsonStore.find (rootName);

    if (found == jsonStore.end())
        return {};

    // Documents are tried in load order, and the first match wins.
    for (const auto& document : found->second)
    {
        auto value = searchObject (document, key);

        if (! value.isVoid())
            return value;
    }

    return {};
}

juce::var ResourceManager::findStyleEntry (const juce::String& rootName, const juce::String& key, const juce::String& value) const
{
    const auto found = jsonStore.find (rootName);

    if (found == jsonStore.end())
        return {};

    for (const auto& document : found->second)
    {
        // Every top-level property is checked against the root name, ignoring case, within the
        // documents filed under the exact name.
        for (const auto& root : document.getDynamicObject()->getProperties())
        {
            if (! root.name.toString().equalsIgnoreCase (rootName))
                continue;

            // Arrays and scalars hold no style entry.
            auto* entry = root.value.getDynamicObject();

            if (entry == nullptr)
                continue;

            for (const auto& property : entry->getProperties())
                if (property.name.toString().equalsIgnoreCase (key)
                    && property.value.toString().equalsIgnoreCase (value))
                    return root.value;
        }
    }

    return {};
}

juce::Font ResourceManager::getFont (const juce::String& name) const
{
    const auto found = fontStore.find (nameKey (name));
    return found != fontStore.end() ? found->second : juce::Font();
}

juce::var findStyleEntry (const juce::String& rootName, const juce::String& key, const juce::String& value)
{
    if (auto* resources = ProcessWide<ResourceManager>::get())
        return resources->findStyleEntry (rootName, key, value);

    return {};
}

juce::var getStyleValue (const juce::String& rootName, const juce::String& key)
{
    if (auto* resources = ProcessWide<ResourceManager>::get())
        return resources->getStyleValue (rootName, key);

    return {};
}

juce::Font getRegisteredFont (const juce::String& name)
{
    if (auto* resources = ProcessWide<ResourceManager>::get())
        return resources->getFont (name);

    return {};
}
} // namespace sv
