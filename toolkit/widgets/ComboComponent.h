#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
class ComboBoxExt;
class ComponentBuilder;
class ViewComponent;

/** The deepest nesting of sub-menus that "Menu-Item" trees build; deeper
    sub-menus are left out. */
constexpr int maxMenuDepth = 32;

/** The "Combo" factory: a ComboBoxExt named "Combo." + "Name" with its own
    look-and-feel, its popup built from "Menu-Item" and the view listening to
    it when an "OnChange" action is named. The view owns the box; returns null. */
juce::Component* createCombo (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object);

/** Adds the entries of a "Menu-Item" array to the target menu, or to the
    box's own menu without one. Picking an entry runs its "OnClick" action
    with the view; a nested "Menu-Item" array becomes a sub-menu of the target. */
void addMenuItems (const juce::var& items, ViewComponent* view, ComboBoxExt& box, juce::PopupMenu* target = nullptr);
} // namespace sv
