#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace sv::standin
{
/** One track of the stand-in DAW: a hosted plug-in instance and, when open,
    its editor in a window of its own. */
class PluginTrack final
{
public:
    explicit PluginTrack (std::unique_ptr<juce::AudioPluginInstance> instance);

    /** Closes the editor before the instance goes. */
    ~PluginTrack();

    juce::AudioPluginInstance& plugin() noexcept { return *instance; }

    /** Opens the editor (or brings the open one back); returns its size, or
        an empty rectangle when the plug-in gave no editor. */
    juce::Rectangle<int> openEditor();

    /** Deletes the editor and its window. */
    void closeEditor();

    bool hasOpenEditor() const noexcept { return editor != nullptr; }

    /** Writes what the screen shows of the open editor (the plug-in draws it
        in a window of its own inside ours) to a PNG file; false when no
        editor is open or the screen cannot be read. */
    bool snapshotEditor (const juce::File& pngFile);

private:
    class EditorWindow;

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<EditorWindow> window;
};
} // namespace sv::standin
