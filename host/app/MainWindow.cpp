#include "host/app/MainWindow.h"

#include "host/views/MainView.h"

namespace sv
{
SonvellaDawApplication::MainWindow::MainWindow (const juce::String& title)
    : juce::DocumentWindow (title, juce::Colour (0xff0c0915), juce::DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (false);
    setContentOwned (new MainView(), false);
    setAlwaysOnTop (true);
    setResizable (true, false);
}

SonvellaDawApplication::MainWindow::~MainWindow()
{
    clearContentComponent();
}

void SonvellaDawApplication::MainWindow::closeButtonPressed()
{
    setLookAndFeel (nullptr);

    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
} // namespace sv
