#include "host/views/MainView.h"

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

void MainView::actionListenerCallback (const juce::String&)
{
}
} // namespace sv
