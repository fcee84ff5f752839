#pragma once

#include "host/window/QueuedWindowEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** A document window that tells the plug-in where it stands once it has
    stopped moving: one "plugin_window_position" 350 to 450 ms after the
    last move, with the physical corner of the display that holds it. */
class PluginWindow : public juce::DocumentWindow,
                     private juce::Timer
{
public:
    /** How long the window must rest before its position is reported. */
    static constexpr double restMs = 350.0;

    /** How often a moved window checks whether it has come to rest. */
    static constexpr int checkIntervalMs = 100;

    /** A window with all three title-bar buttons, on the desktop. */
    PluginWindow (const juce::String& name, juce::Colour backgroundColour);
    ~PluginWindow() override;

    /** Starts or prolongs the wait for the window to come to rest. */
    void moved() override;

    /** The report for the window whose top-left corner is at topLeft (screen,
        logical): "plugin_window_position~x~y~displayX~displayY". */
    static juce::String positionReport (juce::Point<int> topLeft);

    /** The physical top-left corner of the display that contains the point,
        (0, 0) when none does. */
    static juce::Point<int> physicalCornerOfDisplayAt (juce::Point<int> logicalPoint);

private:
    void timerCallback() override;

    double lastMoveMs = 0.0;

    // Moves and resizes from outside (the user, the window manager) must
    // reach moved() and resized() when they happen.
    QueuedWindowEvents queuedEvents { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};
} // namespace sv
