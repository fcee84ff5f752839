#pragma once

#include "toolkit/components/ComponentFactory.h"
#include "toolkit/components/ComponentSpec.h"
#include "toolkit/core/NameKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace sv
{
class ViewComponent;

/** Turns component objects of view descriptions into JUCE components through
    factories registered by type word, and keeps the icons. Message thread only. */
class ComponentBuilder final
{
public:
    ComponentBuilder();
    ~ComponentBuilder();

    /** Loads the icons, then registers the toolkit's component types. A
        deliverable registers its own types after this. */
    void registerTypes();

    /** Registers a factory under the exact type word, replacing an earlier one. */
    void registerType (const juce::String& typeWord, ComponentFactory factory);

    /** Fills the icon registry from the resource folder or the embedded set. */
    void loadIcons();

    /** Stores an icon under the exact name, deleting the one it replaces; a
        null drawable leaves no icon under the name. */
    void storeIcon (const juce::String& name, std::unique_ptr<juce::Drawable> drawable);

    /** Components nested deeper than this (counting the outermost as 1) are
        not built: each level recurses through its factory. Loaded descriptions
        cannot nest deeper (maxJsonNesting counts two levels per component). */
    static constexpr int maxComponentNesting = 64;

    /** Builds one component with the factory of its first registered "Type";
        null when there is none, the factory makes no component or the
        component would nest deeper than maxComponentNesting. */
    juce::Component* createComponent (ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object);

    /** The icon under the exact name (owned here), or null. */
    juce::DrawableComposite* getDrawable (const juce::String& name) const;

    /** Reads the common keys into the ComponentSpec, builds nested components, records
        the anchors with the view and places the component. */
    void parseCommonProperties (ComponentSpec& spec, juce::Component* component, ViewComponent* view, juce::DynamicObject::Ptr object);

    /** The rectangle of "X", "Y", "Width" and "Height" (an "X" with a "." names
        the component whose right edge it takes); sets the component's bounds when given. */
    static juce::Rectangle<int> placeComponent (juce::DynamicObject::Ptr object, juce::Component* component, const ViewComponent* view);

    /** Adds the component to the parent, else to the view, at the top, made
        visible when asked; the view takes ownership. Without a view the caller
        keeps ownership of the returned component. */
    static juce::Component* addToView (ViewComponent* view, juce::Component* parent, std::unique_ptr<juce::Component> component, bool visible);

    /** The text that replaces "<version>" in "Text" components. */
    void setVersionText (const juce::String& version) { versionText = version; }
    const juce::String& getVersionText() const noexcept { return versionText; }

private:
    void readCommonProperties (ComponentSpec& spec, juce::Component* component, ViewComponent* view, juce::DynamicObject::Ptr object);
    void mergeStyle (ComponentSpec& spec, const juce::String& styleName, juce::Component* component, ViewComponent* view);
    void loadIconsFromFolder (const juce::File& folder);
    void loadIconsFromEmbedded();

    std::map<NameKey, ComponentFactory> factories;
    std::map<NameKey, std::unique_ptr<juce::Drawable>> icons;
    juce::String versionText;
    int nestingDepth = 0;

    // Guards against styles that name themselves, directly or in a chain.
    juce::Array<const juce::DynamicObject*> styleChain;
    int styleReadsLeft = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentBuilder)
};
} // namespace sv
