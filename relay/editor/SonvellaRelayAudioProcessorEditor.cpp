#include "relay/editor/SonvellaRelayAudioProcessorEditor.h"

#include "relay/connection/SvProcessConnection.h"
#include "relay/editor/RelayInterface.h"
#include "relay/processor/SonvellaRelayAudioProcessor.h"

#include "toolkit/core/ProcessWide.h"
#include "toolkit/views/ViewManager.h"

namespace sv
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// The size of the relay's "Main" view, which its view gives the editor.
constexpr int mainViewWidth = 375;
constexpr int mainViewHeight = 300;
} // namespace

SonvellaRelayAudioProcessorEditor::SonvellaRelayAudioProcessorEditor (SonvellaRelayAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), relay (owner)
{
    initialiseRelayInterface (*this);
    setSize (mainViewWidth, mainViewHeight);

    if (auto* views = ProcessWide<ViewManager>::get())
        views->showView (views->currentViewName.isNotEmpty() ? views->currentViewName : juce::String ("Main"));

    relay.getConnection().createSharedMemory();
}

SonvellaRelayAudioProcessorEditor::~SonvellaRelayAudioProcessorEditor()
{
    if (ViewManager::getMainContentComponent() == this)
        ViewManager::setMainContentComponent (nullptr);
}

void SonvellaRelayAudioProcessorEditor::paint (juce::Graphics& g)
{
    auto& connection = relay.getConnection();
    auto* block = connection.sharedBlock();
    const bool mapped = block != nullptr;
    const bool streaming = mapped && block->relayStreaming.load (relaxed) != 0;
    const bool connected = connection.isConnected();

    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setFont (20.0f);

    auto line = [&] (const juce::String& text, int y, int height = 30)
    {
        g.drawFittedText (text, 20, y, getWidth(), height, juce::Justification::centredLeft, 1);
    };

    g.setColour (juce::Colours::white);
    line ("Sonvella Relay " + juce::String (JucePlugin_VersionString), 20);

    juce::String status = "Disconnected";

    if (connected && mapped)
        status = streaming ? "Running" : "Connected";

    line ("Connection status: " + status, 50);
    line ("Path: " + SonvellaRelayAudioProcessor::getStandalonePath(), 90, 20);
    line ("Audio: " + juce::String (streaming ? "Relay" : "DAW"), 130);
    line ("Read: " + (mapped ? juce::String (block->readPosition.load (relaxed)) : juce::String ("Offline")), 190);
    line ("Write: " + (mapped ? juce::String (block->writePosition.load (relaxed)) : juce::String ("Offline")), 220);

    const bool inSync = relay.getLastProcessMs() + 100.0 > juce::Time::getMillisecondCounterHiRes();
    g.setColour (inSync ? juce::Colours::white : juce::Colour (0xffff0000));
    line (juce::String ("Sync: ") + (inSync ? "On" : "Off"), 160);
}

void SonvellaRelayAudioProcessorEditor::resized() {}

void SonvellaRelayAudioProcessorEditor::actionListenerCallback (const juce::String&) {}
} // namespace sv
