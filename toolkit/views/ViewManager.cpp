/*
 * Loads view descriptions through the create hook, giving each view its size, background and, for
 * any type other than "Main", its own hidden always-on-top window, then builds and lays out its
 * components. Views and windows are owned in separate lists, while records hold plain pointers to
 * both. showView either swaps a "Main" view into the main content component or centres a window
 * over it; that component is file-static, so every manager shares it.
 */
#include "toolkit/views/ViewManager.h"

#include "toolkit/widgets/ComboBoxExt.h"
#include "toolkit/components/DescriptionValues.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/resources/ResourceManager.h"
#include "toolkit/views/ViewComponent.h"
#include "toolkit/views/ViewLayout.h"

namespace sv
{
namespace
{
// Set through the static setter; while it is null, showView shows nothing.
juce::Component* mainContentComponent = nullptr;

// Unlike other colour keys, a view's background names a style key only.
juce::Colour backgroundColourOf (const juce::String& styleKey)
{
    return colourFromHexText (getStyleValue ("Global", styleKey).toString());
}
} // namespace

ViewManager::ViewManager() = default;

ViewManager::~ViewManager()
{
    currentViewName.clear();

    // Every view goes before any window: a window then finds its content
    // gone instead of deleting a view that the views list owns too.
    for (auto& view : views)
        view.reset();

    for (auto& window : windows)
        window.reset();

    records.clear();
}

void ViewManager::setCreateViewHook (CreateViewHook hook)
{
    createViewHook = std::move (hook);
}

void ViewManager::setWindowHooks (CreateWindowHook create, ShowWindowHook show)
{
    createWindowHook = std::move (create);
    showWindowHook = std::move (show);
}

void ViewManager::loadAllViews()
{
    if (auto* resources = ProcessWide<ResourceManager>::get())
        for (const auto& document : resources->getJsonList ("View"))
            loadView (document);
}

void ViewManager::loadView (const juce::var& document)
{
    auto* documentObject = document.getDynamicObject();

    if (documentObject == nullptr)
        return;

    juce::DynamicObject::Ptr viewObject (documentObject->getProperty ("View").getDynamicObject());

    if (viewObject == nullptr || ! createViewHook)
        return;

    const auto name = viewObject->getProperty ("Name").toString();
    const auto background = viewObject->getProperty ("BackgroundColor").toString();
    const auto resizable = (bool) viewObject->getProperty ("Resizeable-Vertical");
    const auto width = (float) coordinateOf (viewObject->getProperty ("Width"));
    const auto height = (float) coordinateOf (viewObject->getProperty ("Height"));
    // A missing or any other "Type" makes a window view; only "Main", in any case, is attached to
    // the main content.
    const auto isWindow = ! viewObject->getProperty ("Type").toString().equalsIgnoreCase ("Main");

    // The hook's raw pointer is owned at once; a null result leaves no record.
    std::unique_ptr<ViewComponent> view (createViewHook (name));

    if (view == nullptr)
        return;

    // Position stays and the size comes from the description, truncated to whole pixels (300.7
    // becomes 300); the window below is sized from it, so this must come first.
    view->setBounds (view->getX(), view->getY(), (int) width, (int) height);
    view->backgroundColour = backgroundColourOf (background);
    view->setOpaque (true);
    view->setName (name);

    auto record = std::make_unique<ViewRecord>();
    record->view = view.get();
    record->isWindow = isWindow ? 1 : 0;

    if (isWindow)
    {
        windows.push_back (createWindow (*view, name, resizable));
        record->window = windows.back().get();
    }

    // Components are built only after the view is sized and, for a window view, placed in its
    // window.
    view->loadComponents (viewObject);
    finishViewLayout (*view);

    records.push_back (std::move (record));
    views.push_back (std::move (view));
}

std::unique_ptr<juce::DocumentWindow> ViewManager::createWindow (ViewComponent& view, const juce::String& name, bool resizable)
{
    auto window = createWindowHook ? createWindowHook (name, view.backgroundColour) : nullptr;

    if (window == nullptr)
        window = std::make_unique<juce::DocumentWindow> (name, view.backgroundColour, juce::DocumentWindow::closeButton, true);

    const auto width = view.getWidth();
    const auto height = view.getHeight();

    window->setOpaque (true);
    window->setUsingNativeTitleBar (false);
    // centreWithSize uses the view's size, and setContentOwned then fits the window around it;
    // both stay hidden until showView.
    window->centreWithSize (width, height);
    window->setContentOwned (&view, true);
    view.setVisible (false);
    window->setVisible (false);

    if (resizable)
    {
        window->setResizable (true, true);
        // Width is fixed and height can only grow: a 400 by 300 view with a 26-pixel title bar
        // resizes between 326 and 2000 pixels tall.
        window->setResizeLimits (width, height + window->getTitleBarHeight(), width, 2000);
    }

    window->setAlwaysOnTop (true);
    return window;
}

ComboBoxExt* ViewManager::findComboBox (const void* address) const
{
    if (address == nullptr)
        return nullptr;

    // Compared as addresses only: what the pointer is must not be assumed.
    for (const auto& view : views)
        for (const auto& component : view->components)
            if (auto* combo = dynamic_cast<ComboBoxExt*> (component.get()); combo != nullptr && static_cast<const void*> (combo) == address)
                return combo;

    return nullptr;
}

ViewRecord* ViewManager::findView (const juce::String& name)
{
    for (auto& record : records)
        if (record->view->getName().equalsIgnoreCase (name)
            || (record->window != nullptr && record->window->getName().equalsIgnoreCase (name)))
            return record.get();

    return nullptr;
}

ViewRecord* ViewManager::showView (const juce::String& name)
{
    auto* record = findView (name);
    auto* content = mainContentComponent;

    // An unknown name or a missing main content component only records the name; a window record
    // found here is returned without being shown.
    if (record == nullptr || content == nullptr)
    {
        currentViewName = name;
        return record;
    }

    auto* view = record->view;

    if (record->isWindow == 0)
    {
        currentViewName = name;
        view->host = content;

        // Counting down keeps indices valid while removing; every child is detached, not deleted,
        // and a previous view stays owned by the views list.
        for (auto i = content->getNumChildComponents(); --i >= 0;)
            content->removeChildComponent (i);

        if (mainContentTakesViewSize)
            content->setSize (view->getWidth(), view->getHeight());

        view->setVisible (true);
        content->addChildComponent (view, -1);
        // viewShown runs on every show of a "Main" view, after it is attached.
        view->viewShown();
        return record;
    }

    auto& window = *record->window;
    const auto origin = content->getScreenPosition();
    // The centre of the main content on screen: origin (100, 50) and size 800 by 600 give (500,
    // 350).
    const auto centreX = (2 * origin.x + content->getWidth()) / 2;
    const auto centreY = (2 * origin.y + content->getHeight()) / 2;

    // viewShown runs only when the window was hidden, so showing an open window again just
    // re-centres and re-shows it.
    if (! window.isVisible())
        view->viewShown();

    window.setCentrePosition (centreX, centreY);

    if (showWindowHook)
    {
        showWindowHook (window);
    }
    else
    {
        window.setVisible (true);
        view->setVisible (true);
    }

    return record;
}

void ViewManager::setMainContentComponent (juce::Component* component) noexcept
{
    mainContentComponent = component;
}

juce::Component* ViewManager::getMainContentComponent() noexcept
{
    return mainContentComponent;
}
} // namespace sv
