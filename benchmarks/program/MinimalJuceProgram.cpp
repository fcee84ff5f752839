// The least a JUCE GUI program does that a user might run instead of the
// host: it opens the JACK device the host opens, passes its input through,
// and shows one window of a given size. scripts/measure-program.sh measures
// it beside SonvellaDaw.
//
//   sv_minimal_juce_program [WIDTH HEIGHT]
//
// Once the window has painted for the first time it prints "window_shown" on
// standard output.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
class PassThrough final : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int channel = 0; channel < numOutputs; ++channel)
        {
            if (outputs[channel] == nullptr)
                continue;

            if (channel < numInputs && inputs[channel] != nullptr)
                juce::FloatVectorOperations::copy (outputs[channel], inputs[channel], numSamples);
            else
                juce::FloatVectorOperations::clear (outputs[channel], numSamples);
        }
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
};

class Content final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1d1734));

        if (! announced)
        {
            announced = true;
            std::printf ("window_shown\n");
            std::fflush (stdout);
        }
    }

private:
    bool announced = false;
};

class Window final : public juce::DocumentWindow
{
public:
    Window (int width, int height)
        : juce::DocumentWindow ("Minimal JUCE program", juce::Colours::black, juce::DocumentWindow::allButtons, true)
    {
        setUsingNativeTitleBar (false);
        setContentOwned (new Content(), false);
        centreWithSize (width, height);
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplicationBase::quit(); }
};

class MinimalJuceProgram final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "sv_minimal_juce_program"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto arguments = getCommandLineParameterArray();
        const auto width = arguments.size() >= 2 ? juce::jmax (100, arguments[0].getIntValue()) : 383;
        const auto height = arguments.size() >= 2 ? juce::jmax (100, arguments[1].getIntValue()) : 634;

        // The device the host opens when JACK is the user's choice.
        devices.addAudioCallback (&passThrough);
        devices.setCurrentAudioDeviceType ("JACK", false);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputDeviceName = "system";
        setup.inputDeviceName = "system";
        const auto error = devices.initialise (2, 2, nullptr, false, {}, &setup);

        if (devices.getCurrentAudioDevice() == nullptr)
            std::fprintf (stderr, "No audio device: %s\n", error.toRawUTF8());

        window = std::make_unique<Window> (width, height);
    }

    void shutdown() override
    {
        window.reset();
        devices.removeAudioCallback (&passThrough);
        devices.closeAudioDevice();
    }

private:
    juce::AudioDeviceManager devices;
    PassThrough passThrough;
    std::unique_ptr<Window> window;
};

juce::JUCEApplicationBase* createApplication()
{
    return new MinimalJuceProgram();
}
} // namespace

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
