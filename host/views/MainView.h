#pragma once

#include "toolkit/views/ViewComponent.h"

namespace sv
{
/** The main window's content and the host's dispatcher of event-bus
    messages: it runs the start-up steps, loads and shows the plug-in's
    editor, sizes itself (and so the window) as the plug-in asks, answers some
    commands over the pipe and remembers on which display it was closed. */
class MainView final : public ViewComponent
{
public:
    /** The largest width or height, in pixels, that a command may give the
        view; larger, negative or absurd sizes are refused. */
    static constexpr int maxViewSide = 2000;

    /** How long the view takes to reach a new size, in seconds. */
    static constexpr float animationSeconds = 0.5f;

    /** Size of the view while the "Initial" view is shown. */
    static constexpr int initialWidth = 375, initialHeight = 518;

    /** The frame that the main window puts around the view. */
    static constexpr int frameWidth = 8, frameHeight = 34;

    /** The largest view "open_view" accepts: the window, frame included,
        must stay within its maximum of maxViewSide on each side, or its
        limits would shrink the view below the size asked for. */
    static constexpr int maxOpenWidth = maxViewSide - frameWidth, maxOpenHeight = maxViewSide - frameHeight;

    /** A 1 x 1 view, listening to the event bus. */
    MainView();

    /** Remembers the display that holds the view as "ClosedScreenX". */
    ~MainView() override;

    /** Fills the view with its own dark colour (no description, no SVG). */
    void paint (juce::Graphics& g) override;

    /** Reports the new size with "set_size" once the plug-in's interface is ready. */
    void resized() override;

    void viewShown() override {}
    void resetView() override {}

    /** Dispatches one event-bus message. */
    void actionListenerCallback (const juce::String& message) override;

    /** The text of the audio-settings mismatch notice. */
    static juce::String mismatchMessage (double dawSampleRate, double dawBufferSize);

    /** True while the plug-in's interface has its final size and size
        changes are reported to it. */
    bool uiReady = false;

    /** The published plug-in version, written by the second configuration
        fetch and read by the plug-in download. */
    juce::String pluginVersion;

private:
    bool handleBareWord (const juce::String& message);
    void handleCommand (const juce::StringArray& fields);

    void prepareInitialView();
    void openView (const juce::String& name, int width, int height);
    void completeOpening (bool login);
    void resizeForMixPanel (int extraHeight);
    void setWindowTitle (const juce::String& title);
    void setAlwaysOnTop (const juce::StringArray& fields);
    void showWarningMessage (const juce::String& title, const juce::String& text);
    void showMismatchNotice();
    void rememberClosingDisplay();

    /** The window that holds the view when it is a document window, else null. */
    juce::DocumentWindow* getDocumentWindow() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainView)
};
} // namespace sv
