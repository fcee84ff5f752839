/*
 * Status editor: sizes itself, brings up the shared interface, reopens a view and maps the segment
 * through the processor's connection. Each paint takes a fresh StatusPanel snapshot and lets it
 * draw.
 */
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
// The panel's size until a view gives the editor its own; without a view
// (an unknown view name) the editor keeps it.
constexpr int panelWidth = 375;
constexpr int panelHeight = 300;
} // namespace

SonvellaRelayAudioProcessorEditor::SonvellaRelayAudioProcessorEditor (SonvellaRelayAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), relay (owner)
{
    setSize (panelWidth, panelHeight);
    // Registers this editor as the main content before any view is shown, so showView below has a
    // target.
    initialiseRelayInterface (*this);

    if (auto* views = ProcessWide<ViewManager>::get())
        views->showView (views->currentViewName.isNotEmpty() ? views->currentViewName : juce::String ("Main"));

    // Returns at once when the segment is mapped already, so reopening the editor maps it only
    // once.
    relay.getConnection().createSharedMemory();
}

SonvellaRelayAudioProcessorEditor::~SonvellaRelayAudioProcessorEditor()
{
    // Cleared only if it still points here, since a newer editor may have taken its place.
    if (ViewManager::getMainContentComponent() == this)
        ViewManager::setMainContentComponent (nullptr);
}

void SonvellaRelayAudioProcessorEditor::paint (juce::Graphics& g)
{
    statusPanel().paint (g, getWidth(), getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

StatusPanel SonvellaRelayAudioProcessorEditor::statusPanel() const
{
    auto& connection = relay.getConnection();

    StatusPanel panel;
    // This connection's own pipe state, not the process-wide flag.
    panel.pipeConnected = connection.isConnected();
    panel.block = connection.sharedBlock();
    panel.lastProcessMs = relay.getLastProcessMs();
    panel.nowMs = juce::Time::getMillisecondCounterHiRes();
    panel.standalonePath = SonvellaRelayAudioProcessor::getStandalonePath();
    return panel;
}

void SonvellaRelayAudioProcessorEditor::resized() {}

void SonvellaRelayAudioProcessorEditor::actionListenerCallback (const juce::String&) {}
} // namespace sv
