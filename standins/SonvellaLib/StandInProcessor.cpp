#include "standins/SonvellaLib/StandInProcessor.h"

#include "toolkit/core/ChannelNames.h"

namespace sv::standin
{
StandInProcessor::StandInProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      hostLink (control.journal, control.commands, ChannelNames::hostPipe())
{
}

StandInProcessor::~StandInProcessor() = default;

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
