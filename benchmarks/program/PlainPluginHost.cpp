// The least a JUCE program does to host a plug-in as the host does: a format
// manager, an AudioProcessorPlayer on the JACK device the host opens, and the
// plug-in's editor in one window of a given size. scripts/measure-program.sh
// measures SonvellaDaw beside it with the stand-in plug-in, so that what the
// plug-in and JUCE's hosting cost falls on both sides.
//
//   sv_plain_plugin_host BUNDLE [WIDTH HEIGHT]
//
// Once the editor is in its window it prints "window_shown" on standard output.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
class Window final : public juce::DocumentWindow
{
public:
    Window (juce::AudioProcessorEditor& editor, int width, int height)
        : juce::DocumentWindow ("Plain plug-in host", juce::Colours::black, juce::DocumentWindow::allButtons, true)
    {
        setUsingNativeTitleBar (false);
        setContentNonOwned (&editor, false);
        centreWithSize (width, height);
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplicationBase::quit(); }
};

class PlainPluginHost final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "sv_plain_plugin_host"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto arguments = getCommandLineParameterArray();
        const auto width = arguments.size() >= 3 ? juce::jmax (100, arguments[1].getIntValue()) : 383;
        const auto height = arguments.size() >= 3 ? juce::jmax (100, arguments[2].getIntValue()) : 634;

        // The device the host opens when JACK is the user's choice.
        devices.setCurrentAudioDeviceType ("JACK", false);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputDeviceName = "system";
        setup.inputDeviceName = "system";
        const auto error = devices.initialise (2, 2, nullptr, false, {}, &setup);
        auto* device = devices.getCurrentAudioDevice();

        if (device == nullptr)
            return fail ("No audio device: " + error);

        formats.addDefaultFormats();
        juce::OwnedArray<juce::PluginDescription> found;

        for (auto* format : formats.getFormats())
            format->findAllTypesForFile (found, arguments[0]);

        if (found.isEmpty())
            return fail ("No plug-in in " + arguments[0]);

        juce::String instanceError;
        plugin = formats.createPluginInstance (*found.getFirst(), device->getCurrentSampleRate(),
                                               device->getCurrentBufferSizeSamples(), instanceError);

        if (plugin == nullptr)
            return fail ("The plug-in did not load: " + instanceError);

        player.setProcessor (plugin.get());
        devices.addAudioCallback (&player);
        devices.addMidiInputDeviceCallback ({}, &player);

        editor.reset (plugin->createEditorIfNeeded());

        if (editor == nullptr)
            return fail ("The plug-in has no editor");

        window = std::make_unique<Window> (*editor, width, height);
        std::printf ("window_shown\n");
        std::fflush (stdout);
    }

    void shutdown() override
    {
        window.reset();
        editor.reset();
        devices.removeMidiInputDeviceCallback ({}, &player);
        devices.removeAudioCallback (&player);
        player.setProcessor (nullptr);
        plugin.reset();
        devices.closeAudioDevice();
    }

private:
    void fail (const juce::String& message)
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        setApplicationReturnValue (1);
        quit();
    }

    juce::AudioDeviceManager devices;
    juce::AudioPluginFormatManager formats;
    juce::AudioProcessorPlayer player;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<Window> window;
};

juce::JUCEApplicationBase* createApplication()
{
    return new PlainPluginHost();
}
} // namespace

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
