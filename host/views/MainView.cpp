#include "host/views/MainView.h"

#include "host/audio/AudioManager.h"
#include "host/startup/StartupSteps.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/TextCommand.h"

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

void MainView::actionListenerCallback (const juce::String& message)
{
    if (handlePluginMessage (message))
        return;

    if (message.equalsIgnoreCase ("download_new_standalone"))
    {
        prepareInitialView();
        downloadInstaller();
    }
    else if (message.equalsIgnoreCase ("post_initialize"))
    {
        startLibraryLoad();
    }
    else if (message.equalsIgnoreCase ("download_startup_config"))
    {
        refetchStartupConfig (*this);
    }
    else if (message.equalsIgnoreCase ("download_sonvella"))
    {
        prepareInitialView();
        downloadLibrary (*this);
    }
}

bool MainView::handlePluginMessage (const juce::String& message)
{
    using TextCommand::matches;
    auto* audio = ProcessWide<AudioManager>::get();

    if (matches (message, "load_sonvella"))
    {
        if (audio != nullptr)
            audio->initialiseAudio();

        getTopLevelComponent()->setVisible (true);
        return true;
    }

    if (matches (message, "create_sonvella_editor"))
    {
        if (audio != nullptr && audio->getPluginNode() != nullptr && audio->editor == nullptr)
        {
            audio->editor.reset (audio->getPluginNode()->getProcessor()->createEditor());

            if (audio->editor != nullptr)
                addAndMakeVisible (audio->editor.get(), -1);
        }

        return true;
    }

    if (matches (message, "swap_versions"))
    {
        removeAllChildren();
        repaint();

        if (audio != nullptr)
        {
            audio->unloadPlugin();
            audio->loadTempLibrary = true;
            audio->deviceManager.addAudioCallback (&audio->getAudioCallback());
        }

        return true;
    }

    if (matches (message, "record_start") || matches (message, "record_end"))
    {
        if (audio != nullptr)
            audio->setRecording (matches (message, "record_start"));

        return true;
    }

    if (message.containsChar ('~')
        && matches (message.upToFirstOccurrenceOf ("~", false, false), "load_plugin_message_thread"))
    {
        // The rest is one path, which may itself contain "~".
        if (audio != nullptr)
            audio->loadPluginFromPath (message.fromFirstOccurrenceOf ("~", false, false));

        return true;
    }

    return false;
}

void MainView::prepareInitialView()
{
    auto* window = getTopLevelComponent();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto area = display != nullptr ? display->totalArea : juce::Rectangle<int>();

    window->setVisible (true);
    window->setTopLeftPosition (area.getX() + area.getWidth() / 2 - 187, area.getY() + area.getHeight() / 2 - 259);
}
} // namespace sv
