#pragma once

#include "host/app/SonvellaDawApplication.h"
#include "host/window/PluginWindow.h"
#include "host/window/WindowLookAndFeel.h"

namespace sv
{
/** The host's main window: dark, always on top, created hidden. Its content
    is the host's main view, which it follows in size; the "Options" button in
    its title bar offers "Always on top" and "Audio settings...". */
class SonvellaDawApplication::MainWindow final : public PluginWindow
{
public:
    /** Colour of the window's background and title bar. */
    static constexpr juce::uint32 backgroundColour = 0xff0c0915;

    /** Face colour of the "Options" button. */
    static constexpr juce::uint32 optionsColour = 0xff1d1734;

    /** The ids of the options menu's items. */
    enum OptionsItem
    {
        alwaysOnTopItem = 1,
        audioSettingsItem = 2
    };

    explicit MainWindow (const juce::String& title);
    ~MainWindow() override;

    /** Keeps the "Options" button in the title bar. */
    void resized() override;

    /** Asks the application to quit; refused while a recording runs. */
    void closeButtonPressed() override;

    /** The options menu as it stands now. */
    juce::PopupMenu createOptionsMenu() const;

    /** Acts on an item of the options menu; 0 (dismissed) does nothing. */
    void optionsItemChosen (int itemId);

    /** The button in the title bar that opens the options menu. */
    juce::TextButton& getOptionsButton() noexcept { return optionsButton; }

private:
    WindowLookAndFeel lookAndFeel;
    juce::TextButton optionsButton { "Options" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
} // namespace sv
