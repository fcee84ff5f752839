#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** The main window's content: receives the host's event-bus messages and
    shows the plug-in's views and editor. */
class MainView final : public juce::Component, public juce::ActionListener
{
public:
    MainView();
    ~MainView() override;

    void actionListenerCallback (const juce::String& message) override;

    /** The published plug-in version, written by the second configuration
        fetch and read by the plug-in download. */
    juce::String pluginVersion;

private:
    /** The messages that load, show, swap and record with the plug-in;
        false when the message is none of them. */
    bool handlePluginMessage (const juce::String& message);

    /** Shows the main window centred on the main display for "Initial". */
    void prepareInitialView();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainView)
};
} // namespace sv
