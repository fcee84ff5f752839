#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** Builds every view description once and shows views by name. */
class ViewManager final
{
public:
    ViewManager() = default;

    /** Builds all loaded view descriptions; shows none. */
    void loadAllViews();

    /** Shows the view of that name (attaches a "Main" view, shows a window). */
    void showView (const juce::String& name);

    /** The component that receives "Main" views (not owned). */
    static void setMainContentComponent (juce::Component* component) noexcept;
    static juce::Component* getMainContentComponent() noexcept;

    juce::String currentViewName;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewManager)
};
} // namespace sv
