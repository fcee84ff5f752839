#include "host/views/MainView.h"

#include "host/startup/StartupSteps.h"
#include "toolkit/core/EventBus.h"

namespace sv
{
MainView::MainView()
{
    setSize (805, 465);
    EventBus::addListener (this);
}

MainView::~MainView()
{
    EventBus::removeListener (this);
}

void MainView::actionListenerCallback (const juce::String& message)
{
    if (message.equalsIgnoreCase ("download_new_standalone"))
    {
        prepareInitialView();
        downloadInstaller();
    }
    else if (message.equalsIgnoreCase ("post_initialize"))
    {
        startLibraryLoad();
    }
    else if (message.equalsIgnoreCase ("download_startup_config"))
    {
        refetchStartupConfig (*this);
    }
    else if (message.equalsIgnoreCase ("download_sonvella"))
    {
        prepareInitialView();
        downloadLibrary (*this);
    }
}

void MainView::prepareInitialView()
{
    auto* window = getTopLevelComponent();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto area = display != nullptr ? display->totalArea : juce::Rectangle<int>();

    window->setVisible (true);
    window->setTopLeftPosition (area.getX() + area.getWidth() / 2 - 187, area.getY() + area.getHeight() / 2 - 259);
}
} // namespace sv
