#include "standins/daw/PluginTrack.h"

namespace sv::standin
{
class PluginTrack::EditorWindow final : public juce::DocumentWindow
{
public:
    EditorWindow (const juce::String& name, juce::Component& content)
        : juce::DocumentWindow (name, juce::Colours::darkgrey, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
        setContentNonOwned (&content, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    ~EditorWindow() override
    {
        clearContentComponent();
    }

    // The script decides when an editor goes; a click only hides it.
    void closeButtonPressed() override { setVisible (false); }
};

PluginTrack::PluginTrack (std::unique_ptr<juce::AudioPluginInstance> pluginInstance)
    : instance (std::move (pluginInstance))
{
}

PluginTrack::~PluginTrack()
{
    closeEditor();
    instance->releaseResources();
}

juce::Rectangle<int> PluginTrack::openEditor()
{
    if (editor == nullptr)
    {
        editor.reset (instance->createEditor());

        if (editor == nullptr)
            return {};

        window = std::make_unique<EditorWindow> (instance->getName(), *editor);
    }

    window->setVisible (true);
    return editor->getLocalBounds();
}

void PluginTrack::closeEditor()
{
    window.reset();
    editor.reset();
}
} // namespace sv::standin
