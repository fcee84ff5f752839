#pragma once

#include "toolkit/components/SvgItem.h"
#include "toolkit/core/NameKey.h"
#include "toolkit/views/AnchorEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace sv
{
/** Base of every view built from a JSON description. It owns every component
    built for it (also those placed inside other components), finds them by
    the name part of their full name, keeps anchored components at their
    distance from its bottom edge, paints its background and SVG items under
    its components and handles the input lock messages of the event bus. */
class ViewComponent : public juce::Component,
                      public juce::ActionListener,
                      public juce::TextEditor::Listener,
                      public juce::ComboBox::Listener
{
public:
    ViewComponent();
    ~ViewComponent() override;

    /** The first component whose name part equals the name (any case), or a
        direct child of one, searched in build order; null if none. */
    juce::Component* findComponent (const juce::String& name) const;

    /** Every built component whose type part equals the word (any case), in build order. */
    juce::Array<juce::Component*> findComponentsOfType (const juce::String& typeWord) const;

    /** Builds the components of a "View" object's "Component" key(s). */
    void loadComponents (juce::DynamicObject::Ptr viewObject);

    /** Builds one component directly into the view. */
    void createComponent (juce::DynamicObject::Ptr componentObject);

    /** Records each anchored component's distance from the bottom edge. */
    void captureAnchors();

    /** Called each time the view manager shows the view. */
    virtual void viewShown() = 0;

    /** Puts the view's changing parts back to their initial state. */
    virtual void resetView() = 0;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Handles "ui_component_lock~Type.Name" and "ui_component_unlock~Type.Name". */
    void actionListenerCallback (const juce::String& message) override;

    /** Runs the "OnChange" action of a ComboBoxExt, with the box, when the
        box or a part of it has the keyboard focus. */
    void comboBoxChanged (juce::ComboBox* box) override;

    /** The type part (first "."-piece) of a full component name. */
    static juce::String typePartOf (const juce::String& fullName);

    /** The name part (second "."-piece, "" when none) of a full component name. */
    static juce::String namePartOf (const juce::String& fullName);

    juce::Colour backgroundColour;

    /** Every component built for the view, in build order. */
    std::vector<std::unique_ptr<juce::Component>> components;

    /** Anchored components, in build order. */
    std::vector<AnchorEntry> anchors;

    /** Distance from the bottom edge, by the hash of the full component name. */
    std::map<NameKey, int> anchorDistances;

    /** The component the view was last attached to (not owned). */
    juce::Component* host = nullptr;

    /** The "SVG" entries, in build order; unchanged after building. */
    std::vector<SvgItem> items;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewComponent)
};
} // namespace sv
