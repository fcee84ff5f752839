#pragma once

#include "platform/Platform.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** The standalone host program: creates its services once, keeps a hidden
    main window until the plug-in or a download needs it, refuses to quit
    while recording and hands a second launch's deep link to the plug-in. */
class SonvellaDawApplication final : public juce::JUCEApplication
{
public:
    class MainWindow;

    SonvellaDawApplication();
    ~SonvellaDawApplication() override;

    const juce::String getApplicationName() override { return "Sonvella"; }
    const juce::String getApplicationVersion() override { return "3.0.15"; }
    /** JUCE's single-instance check, where it has the scope of one user;
        elsewhere initialise claims the instance itself. */
    bool moreThanOneInstanceAllowed() override { return platform::ownInstanceCheckNeeded(); }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void memoryWarningReceived() override {}

    /** The main window, or null before start-up and after shutdown. */
    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

    /** The name under which later launches find the running one. */
    static constexpr const char* instanceName = "SonvellaDaw";

private:
    std::unique_ptr<MainWindow> mainWindow;

    std::unique_ptr<platform::InstanceClaim> instanceClaim;

    // JUCE delivers neither of these on Linux; the platform layer does.
    std::unique_ptr<platform::InstanceListener> instanceListener;
    std::unique_ptr<platform::QuitRequestListener> quitListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonvellaDawApplication)
};
} // namespace sv
