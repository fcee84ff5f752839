#include "host/audio/LateRelease.h"

namespace sv
{
// Elsewhere JUCE's plug-in hosts need no help: the editor goes at once, then
// its graph.
struct LateRelease::Pimpl {};

LateRelease::LateRelease() = default;
LateRelease::~LateRelease() = default;

void LateRelease::release (std::unique_ptr<juce::AudioProcessorEditor> editor, std::unique_ptr<juce::AudioProcessorGraph>)
{
    editor.reset();
}
} // namespace sv
