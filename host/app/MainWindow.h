#pragma once

#include "host/app/SonvellaDawApplication.h"

namespace sv
{
/** The host's main window. Created hidden and always on top; its content is
    the host's main view, in which the plug-in's editor is shown. */
class SonvellaDawApplication::MainWindow final : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& title);
    ~MainWindow() override;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
} // namespace sv
