/*
 * Turns a snapshot of pipe, segment and timing into fixed-position text lines and paints them in
 * one loop. Status reads Disconnected unless the pipe is open and the segment mapped; then Running
 * or Connected, by the streaming flag.
 */
#include "relay/editor/StatusPanel.h"

#include "relay/connection/RelayMemoryBlock.h"
#include "relay/threads/Relaxed.h"

namespace sv
{
std::vector<StatusPanel::Line> StatusPanel::lines() const
{
    const bool mapped = block != nullptr;
    const bool streaming = mapped && block->relayStreaming.load (relaxed) != 0;
    const auto white = juce::Colours::white;

    juce::String status = "Disconnected";

    if (pipeConnected && mapped)
        status = streaming ? "Running" : "Connected";

    // Reads a position through a member pointer; shows Offline while no segment is mapped.
    auto position = [&] (std::atomic<std::int32_t> RelayMemoryBlock::*field)
    {
        return mapped ? juce::String ((block->*field).load (relaxed)) : juce::String ("Offline");
    };

    // A block processed within the last 100 ms.
    const bool inSync = lastProcessMs + 100.0 > nowMs;

    return {
        { "Sonvella Relay " + juce::String (JucePlugin_VersionString), 20, 30, white },
        { "Connection status: " + status, 50, 30, white },
        { "Path: " + standalonePath, 90, 20, white },
        { juce::String ("Audio: ") + (streaming ? "Relay" : "DAW"), 130, 30, white },
        { "Read: " + position (&RelayMemoryBlock::readPosition), 190, 30, white },
        { "Write: " + position (&RelayMemoryBlock::writePosition), 220, 30, white },
        { juce::String ("Sync: ") + (inSync ? "On" : "Off"), 160, 30, inSync ? white : juce::Colour (0xffff0000) },
    };
}

void StatusPanel::paint (juce::Graphics& g, int width, juce::Colour background) const
{
    g.fillAll (background);
    g.setFont (20.0f);

    for (const auto& line : lines())
    {
        g.setColour (line.colour);
        g.drawFittedText (line.text, 20, line.y, width, line.height, juce::Justification::centredLeft, 1);
    }
}
} // namespace sv
