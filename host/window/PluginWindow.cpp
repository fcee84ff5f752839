#include "host/window/PluginWindow.h"

#include "host/pipe/SvProcessConnection.h"
#include "toolkit/core/TextCommand.h"

namespace sv
{
PluginWindow::PluginWindow (const juce::String& name, juce::Colour backgroundColour)
    : juce::DocumentWindow (name, backgroundColour, juce::DocumentWindow::allButtons, true)
{
}

PluginWindow::~PluginWindow()
{
    stopTimer();
}

void PluginWindow::moved()
{
    if (! isTimerRunning())
        startTimer (checkIntervalMs);

    lastMoveMs = juce::Time::getMillisecondCounterHiRes();
    juce::DocumentWindow::moved();
}

void PluginWindow::timerCallback()
{
    if (juce::Time::getMillisecondCounterHiRes() - lastMoveMs < restMs)
        return;

    stopTimer();

    // The main window is the host's first window; report where it is, whichever moved.
    if (auto* first = juce::TopLevelWindow::getTopLevelWindow (0))
        sendPipeMessage (positionReport (first->localPointToGlobal (juce::Point<int>())));
}

juce::Point<int> PluginWindow::physicalCornerOfDisplayAt (juce::Point<int> logicalPoint)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    // getDisplayForPoint falls back to the nearest display; only one that
    // really holds the point counts here.
    for (const auto& display : displays.displays)
        if (display.totalArea.contains (logicalPoint))
            return display.topLeftPhysical;

    return {};
}

juce::String PluginWindow::positionReport (juce::Point<int> topLeft)
{
    const auto corner = physicalCornerOfDisplayAt (topLeft);
    return TextCommand::make ("plugin_window_position",
                              { juce::String (topLeft.x), juce::String (topLeft.y),
                                juce::String (corner.x), juce::String (corner.y) });
}
} // namespace sv
