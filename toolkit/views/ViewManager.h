#pragma once

#include "toolkit/views/ViewRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sv
{
class ComboBoxExt;
class ViewComponent;

/** Builds every view description once and shows views by name: a "Main"
    view inside the main content component, any other view in its own window.
    Message thread only. */
class ViewManager final
{
public:
    /** The deliverable's view for a description's "Name" (new, empty, owned by
        the caller), or null when it has none. */
    using CreateViewHook = std::function<ViewComponent* (const juce::String& name)>;

    /** The deliverable's window for a window view (title, background). */
    using CreateWindowHook = std::function<std::unique_ptr<juce::DocumentWindow> (const juce::String& name, juce::Colour background)>;

    /** Shows a window view's window (the host fades it in). */
    using ShowWindowHook = std::function<void (juce::DocumentWindow& window)>;

    ViewManager();
    ~ViewManager();

    /** Sets the deliverable's createView hook; without one no view is built. */
    void setCreateViewHook (CreateViewHook hook);

    /** Sets the deliverable's window class and how it is shown. Without them a
        plain document window with a close button is made and shown at once. */
    void setWindowHooks (CreateWindowHook create, ShowWindowHook show);

    /** Loads every document filed under "View", in load order; shows none. */
    void loadAllViews();

    /** Loads one parsed description: creates, sizes, builds and lays out its view. */
    void loadView (const juce::var& document);

    /** The first view whose name, or its window's name, matches (any case). */
    ViewRecord* findView (const juce::String& name);

    /** The combo box of a built view at that address, or null. An action is
        handed an untyped pointer (a view, an input's text or a combo box, by
        who names it): it reads a combo box only where one passed itself. */
    ComboBoxExt* findComboBox (const void* address) const;

    /** Shows the view of that name (attaches a "Main" view, shows a window). */
    ViewRecord* showView (const juce::String& name);

    /** The component that receives "Main" views (not owned). */
    static void setMainContentComponent (juce::Component* component) noexcept;
    static juce::Component* getMainContentComponent() noexcept;

    /** When set, showing a "Main" view first gives the main content component
        the view's size (the relay's editor takes its view's size). */
    void setMainContentTakesViewSize (bool shouldTake) noexcept { mainContentTakesViewSize = shouldTake; }

    /** The name last given to showView for a "Main" view or an unknown name. */
    juce::String currentViewName;

private:
    std::unique_ptr<juce::DocumentWindow> createWindow (ViewComponent& view, const juce::String& name, bool resizable);

    std::vector<std::unique_ptr<ViewRecord>> records;
    std::vector<std::unique_ptr<juce::DocumentWindow>> windows;
    std::vector<std::unique_ptr<ViewComponent>> views;

    CreateViewHook createViewHook;
    CreateWindowHook createWindowHook;
    ShowWindowHook showWindowHook;
    bool mainContentTakesViewSize = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewManager)
};
} // namespace sv
