#include "relay/processor/SonvellaRelayAudioProcessor.h"

namespace sv
{
SonvellaRelayAudioProcessor::SonvellaRelayAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

SonvellaRelayAudioProcessor::~SonvellaRelayAudioProcessor() = default;

void SonvellaRelayAudioProcessor::prepareToPlay (double, int) {}
void SonvellaRelayAudioProcessor::releaseResources() {}

bool SonvellaRelayAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
}

void SonvellaRelayAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

juce::AudioProcessorEditor* SonvellaRelayAudioProcessor::createEditor() { return nullptr; }
bool SonvellaRelayAudioProcessor::hasEditor() const { return false; }

const juce::String SonvellaRelayAudioProcessor::getName() const { return "Sonvella"; }
bool SonvellaRelayAudioProcessor::acceptsMidi() const { return false; }
bool SonvellaRelayAudioProcessor::producesMidi() const { return false; }
bool SonvellaRelayAudioProcessor::isMidiEffect() const { return false; }
double SonvellaRelayAudioProcessor::getTailLengthSeconds() const { return 0.0; }

int SonvellaRelayAudioProcessor::getNumPrograms() { return 1; }
int SonvellaRelayAudioProcessor::getCurrentProgram() { return 0; }
void SonvellaRelayAudioProcessor::setCurrentProgram (int) {}
const juce::String SonvellaRelayAudioProcessor::getProgramName (int) { return {}; }
void SonvellaRelayAudioProcessor::changeProgramName (int, const juce::String&) {}

void SonvellaRelayAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void SonvellaRelayAudioProcessor::setStateInformation (const void*, int) {}
} // namespace sv

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new sv::SonvellaRelayAudioProcessor();
}
