#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace sv
{
struct RelayMemoryBlock;

/** The plain-text status panel of the relay's status editor: what it reads
    and the lines it draws, so that painting is one loop over them. */
struct StatusPanel final
{
    /** One line, drawn fitted into (20, y, the editor's width, height), centred
        vertically and left-aligned. */
    struct Line
    {
        juce::String text;
        int y = 0;
        int height = 30;
        juce::Colour colour;
    };

    /** The processor's pipe is open. */
    bool pipeConnected = false;

    /** The mapped segment, or null. */
    const RelayMemoryBlock* block = nullptr;

    /** When the last block was processed, and now (high-resolution milliseconds). */
    double lastProcessMs = 0.0;
    double nowMs = 0.0;

    /** Where the standalone host is started from. */
    juce::String standalonePath;

    /** The lines in drawing order. */
    std::vector<Line> lines() const;

    /** Fills the editor's background and draws the lines. */
    void paint (juce::Graphics& g, int width, juce::Colour background) const;
};
} // namespace sv
