#include "standins/SonvellaLib/StandInProcessor.h"

#include "toolkit/core/ChannelNames.h"

namespace sv::standin
{
StandInProcessor::StandInProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      control (std::make_unique<ControlFolder>()),
      hostLink (std::make_unique<HostLink> (control->journal, control->commands, ChannelNames::hostPipe())),
      relayLink (std::make_unique<RelayLink> (control->journal, control->commands, ControlFolder::fromEnvironment()))
{
}

StandInProcessor::~StandInProcessor()
{
    // Until the host attaches an editor, this plug-in's timers and pipe
    // callbacks run on a thread of its own: stop them between two of its messages.
    const juce::MessageManagerLock lock;
    relayLink.reset();
    hostLink.reset();
    control.reset();
}

void StandInProcessor::prepareToPlay (double, int) {}

void StandInProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

juce::AudioProcessorEditor* StandInProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
} // namespace sv::standin

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new sv::standin::StandInProcessor();
}
