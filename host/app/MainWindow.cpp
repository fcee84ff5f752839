/*
 * Builds the host's main window: it applies its own look-and-feel, takes ownership of a MainView
 * as its content, stays hidden and always on top, and places an Options button in its custom title
 * bar. Each click builds the menu fresh from createOptionsMenu, so the tick on "Always on top"
 * matches the window's state. The chosen id reaches optionsItemChosen through a SafePointer, so a
 * window deleted while its menu is open is not touched. resized puts the button back into the
 * title bar after the base layout.
 */
#include "host/app/MainWindow.h"

#include "host/app/HostServices.h"
#include "host/pipe/SvProcessConnection.h"
#include "host/views/MainView.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/views/ViewManager.h"

namespace sv
{
SonvellaDawApplication::MainWindow::MainWindow (const juce::String& title)
    : PluginWindow (title, juce::Colour (backgroundColour))
{
    setLookAndFeel (&lookAndFeel);
    setUsingNativeTitleBar (false);

    // The window takes the view's size plus its frame and follows it from now on.
    setContentOwned (new MainView(), true);
    setResizable (true, false);
    // The window starts hidden; something else has to show it.
    setVisible (false);

    const juce::Colour face (optionsColour);
    optionsButton.setColour (juce::ComboBox::outlineColourId, juce::Colour (backgroundColour));
    optionsButton.setColour (juce::TextButton::buttonColourId, face);
    optionsButton.setColour (juce::TextButton::buttonOnColourId, face.darker (0.5f));
    optionsButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    optionsButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    optionsButton.onClick = [this]
    {
        createOptionsMenu().showMenuAsync (juce::PopupMenu::Options(),
                                           [safeThis = juce::Component::SafePointer<MainWindow> (this)] (int itemId)
                                           {
                                               if (safeThis != nullptr)
                                                   safeThis->optionsItemChosen (itemId);
                                           });
    };

    // Into the title bar, not the content: the window itself holds it.
    juce::Component::addAndMakeVisible (optionsButton);
    setAlwaysOnTop (true);

    // This changes the process's default look-and-feel, so every popup menu that uses it gets
    // these colours, not only this window's menu.
    auto& menus = juce::LookAndFeel::getDefaultLookAndFeel();
    menus.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (backgroundColour));
    menus.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (backgroundColour).brighter (0.1f));

    // Called once here, so the button has its bounds before the first resize arrives.
    resized();
}

SonvellaDawApplication::MainWindow::~MainWindow()
{
    // The look-and-feel is a member and goes before the window's base parts.
    setLookAndFeel (nullptr);
    clearContentComponent();
}

void SonvellaDawApplication::MainWindow::resized()
{
    PluginWindow::resized();

    // For example, a title bar 26 pixels high in a 400-pixel window gives 26, so the button gets
    // the bounds 8, 6, 60, 18.
    const auto titleBarHeight = isUsingNativeTitleBar() ? 0 : juce::jmin (getTitleBarHeight(), getHeight() - 4);
    optionsButton.setBounds (8, 6, 60, titleBarHeight - 8);
}

void SonvellaDawApplication::MainWindow::closeButtonPressed()
{
    // The look-and-feel is detached before the request and put back below only if the services
    // still exist after it.
    setLookAndFeel (nullptr);

    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();

    // A refused quit (a recording runs) leaves the window open: keep its look.
    if (servicesExist())
        setLookAndFeel (&lookAndFeel);
}

juce::PopupMenu SonvellaDawApplication::MainWindow::createOptionsMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (alwaysOnTopItem, "Always on top", true, isAlwaysOnTop());
    menu.addSeparator();
    menu.addItem (audioSettingsItem, "Audio settings...", true, false);
    return menu;
}

void SonvellaDawApplication::MainWindow::optionsItemChosen (int itemId)
{
    if (itemId == alwaysOnTopItem)
    {
        setAlwaysOnTop (! isAlwaysOnTop());

        // The new state goes over the pipe ("1" for on) only while a connection exists.
        if (ProcessWide<SvProcessConnection>::get() != nullptr)
            sendPipeMessage (juce::String ("always_on_top~") + (isAlwaysOnTop() ? "1" : "0"));
    }
    else if (itemId == audioSettingsItem)
    {
        if (auto* views = ProcessWide<ViewManager>::get())
            views->showView ("Audio Settings");
    }
}
} // namespace sv
