#include "host/audio/MidiDeviceCallbackExt.h"

#include "host/audio/AudioManager.h"

namespace sv
{
void MidiDeviceCallbackExt::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // The collector knows the sample rate only once the device has started.
    if (manager.deviceStarted.load())
        manager.midiCollector.addMessageToQueue (message);
}
} // namespace sv
