#pragma once

#include "toolkit/core/NameKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace sv
{
/** The JSON texts (view descriptions and styles) and the fonts of a
    deliverable, loaded once from its embedded set or from the developer's
    resource folder. Message thread only; read-only after loading. */
class ResourceManager final
{
public:
    ResourceManager() = default;

    /** Loads every JSON text, then every font, from one source. */
    void loadResources();

    /** A copy of the documents filed under a root property name (exact case). */
    juce::Array<juce::var> getJsonList (const juce::String& rootName) const;

    /** The first scalar value whose key matches (any case) anywhere in the
        documents filed under the root name; void when none does. */
    juce::var getStyleValue (const juce::String& rootName, const juce::String& key) const;

    /** The object under a document's root property (root name in any case)
        whose key holds the value (both compared ignoring case); void if none. */
    juce::var findStyleEntry (const juce::String& rootName, const juce::String& key, const juce::String& value) const;

    /** The font stored under the exact name, or JUCE's default font. */
    juce::Font getFont (const juce::String& name) const;

    /** Files a parsed document under each of its top-level property names. */
    void addJsonDocument (const juce::var& document);

    /** Stores a font made from OpenType data under the name (replacing). */
    void addFont (const juce::String& name, const void* data, size_t size);

private:
    void loadJsonFromFolder (const juce::File& folder);
    void loadJsonFromEmbedded();
    void loadFontsFromFolder (const juce::File& folder);
    void loadFontsFromEmbedded();
    void installDefaultTypeface();

    std::map<juce::String, juce::Array<juce::var>> jsonStore;
    std::map<NameKey, juce::Font> fontStore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResourceManager)
};

/** ResourceManager::findStyleEntry of the process-wide manager; void without one. */
juce::var findStyleEntry (const juce::String& rootName, const juce::String& key, const juce::String& value);

/** ResourceManager::getStyleValue of the process-wide manager; void without one. */
juce::var getStyleValue (const juce::String& rootName, const juce::String& key);

/** ResourceManager::getFont of the process-wide manager; JUCE's default font without one. */
juce::Font getRegisteredFont (const juce::String& name);
} // namespace sv
